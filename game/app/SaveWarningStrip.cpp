// SaveWarningStrip.cpp - the strip over the footer banner that says progress
// is not being saved.
#include "app/SaveWarningStrip.h"

#include "engine/core/log.h"
#include "engine/scene/director.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "platform/DesktopActivity.h"
#include "state/GameLook.h"
#include "ui/ScreenAspect.h"

using namespace bf;

// Keeps one strip in the overlay above the scenes and shows it while progress is not reaching the
// save. Install adds it, build lays it out, and from onEnter on the strip asks ProgressNotSaved on
// each update, so no other code has to switch it on or off.
const char* const SaveWarningStrip::kText = "セーブデータに書き込めません。\n今の進行は保存されていません。";

namespace {
const char* kNodeName = "save-warning";
// Above the footer banner, below every dialog of the platform.
constexpr int kZ = DesktopActivity::kFirstDialogZ - 1;
const Color4B kFill(150, 24, 32, 255);   // opaque: the banner under it does not show
const Color4B kEdge(255, 214, 90, 255);  // a bright line along the top
constexpr float kEdgeHeight = 3;
constexpr float kTextSize = 26;
constexpr float kLineHeight = 36;  // two lines with room in the strip
const Color4B kTextColor(255, 255, 255, 255);
}  // namespace

// A store that is not open counts as a failure unless its report says Closed, so a store in that
// plain closed state does not raise the warning.
bool SaveWarningStrip::ProgressNotSaved(const Store& store) {
    return store.writeFailing() || (!store.isOpen() && store.openReport().status != Store::OpenStatus::Closed);
}

void SaveWarningStrip::Install() {
    Node* overlay = Director::shared().getOverlay();
    if (!overlay) {
        logWarn("no overlay above the scenes: a save that stops taking writes will not be told during play");
        return;
    }
    // The node name marks a strip already in place, so calling Install again in the same overlay
    // adds no second one.
    if (overlay->getChildByName(kNodeName)) return;
    if (SaveWarningStrip* strip = create()) overlay->addChild(strip, kZ, kNodeName);
}

SaveWarningStrip* SaveWarningStrip::create() {
    auto* s = new SaveWarningStrip();
    if (!s->init() || !s->build()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool SaveWarningStrip::build() {
    const float width = Director::shared().getVisibleSize().width;
    const float height = kFooterBannerSpace;
    setContentSize(Size(width, height));
    addChild(LayerColor::create(kFill, width, height));
    auto* edge = LayerColor::create(kEdge, width, kEdgeHeight);
    edge->setPosition(0, height - kEdgeHeight);
    addChild(edge);
    auto* text = Label::createWithTTF(kText, kFontBlack, kTextSize, Size(width, 0), TextHAlignment::Center,
                                      TextVAlignment::Center);
    text->setLineHeight(kLineHeight);
    text->setTextColor(kTextColor);
    // Centred in the room under the edge line: a strip 103 points high would put the text at 50.
    text->setPosition(width / 2, (height - kEdgeHeight) / 2);
    addChild(text);
    setVisible(ProgressNotSaved(Store::shared()));
    return true;
}

void SaveWarningStrip::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// This must keep running while the strip is hidden, because it is also what makes it visible
// again.
void SaveWarningStrip::update(float) { setVisible(ProgressNotSaved(Store::shared())); }
