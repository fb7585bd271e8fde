// Secretary.cpp - the secretary's entrance, her text window and her exit.
#include "ui/Secretary.h"

#include <algorithm>

#include "engine/core/design_size.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "state/MapData.h"
#include "ui/ModalBackdrop.h"
#include "ui/ScreenAspect.h"
#include "ui/TextWindow.h"

using namespace bf;

namespace {
const Vec2 kPortraitOut(500, 60);
const Vec2 kPortraitIn(150, 60);
const Vec2 kWindowPos(0, -220);
constexpr uint8_t kVeilOpacity = 128;
constexpr float kTypingSeconds = 0.05f;
// Lower edge of the HUD's header panel on the design (116 high at y 510).
constexpr float kHeaderBottom = 452.0f;

// On a screen squarer than the design the header comes down over the
// office: the portrait shrinks about its centre so that her head stays under
// it, and the funds she talks about (the absence report) stay in sight.
float PortraitScale(const Sprite* portrait) {
    const float halfHeight = portrait->getContentSize().height * 0.5f;
    if (halfHeight <= 0) return 1.0f;
    const float headerBottom = kHeaderBottom - (1.0f - ScreenAspectRatio()) * bf::kDesignHeight * 0.5f;
    return std::min(1.0f, std::max(0.0f, headerBottom - kPortraitIn.y) / halfHeight);
}
}  // namespace

Secretary* Secretary::create() {
    auto* layer = new Secretary();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Areas 0 and 1 share the first portrait, 2 and 3 the second, and 4 upwards the third; a negative
// area also gets the first.
const char* Secretary::PortraitFor(int area) {
    if (area >= 4) return "secretary_03.png";
    if (area >= 2) return "secretary_02.png";
    return "secretary_01.png";
}

bool Secretary::init() {
    if (!Layer::init()) return false;
    state = STATE_COMING;

    veil = CreateModalBackdrop();
    veil->runAction(FadeTo::create(0.3f, kVeilOpacity));
    addChild(veil);

    portrait = Sprite::create(PortraitFor(MapData::GetCurrentArea()));
    portrait->setPosition(kPortraitOut);
    portrait->setScale(PortraitScale(portrait));
    portrait->setRelayout([](Node* self) { self->setScale(PortraitScale(static_cast<Sprite*>(self))); });
    portrait->setOpacity(0);
    portrait->runAction(Spawn::create(
        MoveTo::create(0.5f, kPortraitIn),
        Sequence::create(FadeIn::create(1.0f), CallFunc::create([this] { stateInFinishCallback(this); }))));
    addChild(portrait);

    window = TextWindow::create("", kTypingSeconds);
    window->setPosition(kWindowPos);
    window->setOpacity(0);
    window->runAction(FadeIn::create(0.8f));
    addChild(window);

    // Nothing behind her may be touched; the text window still gets its taps
    // (it is drawn above the veil and does not swallow).
    SwallowTouchesUnder(veil);
    return true;
}

void Secretary::StartFinishAnimation() {
    // A call while she is still coming is dropped, not remembered; the owner has to call again
    // once `state` is STATE_IN.
    if (state != STATE_IN && state != STATE_GONE) return;
    window->SetNextText("");
    veil->runAction(FadeOut::create(0.3f));
    window->runAction(FadeOut::create(0.5f));
    portrait->stopAllActions();
    // The portrait's 1 s fade is the longest of the exit, after the veil's 0.3 s and the window's
    // 0.5 s. STATE_GONE hangs on it, so an owner that waits for that state does not cut any of
    // them short.
    portrait->runAction(Spawn::create(
        MoveTo::create(0.5f, kPortraitOut),
        Sequence::create(FadeOut::create(1.0f), CallFunc::create([this] { stateOutFinishCallback(this); }))));
    // From here further calls return at the check above until stateOutFinishCallback sets
    // STATE_GONE.
    state = STATE_LEAVING;
}

// Run by the entrance's action sequence; from now on StartFinishAnimation is accepted.
void Secretary::stateInFinishCallback(Ref*) { state = STATE_IN; }

void Secretary::stateOutFinishCallback(Ref*) { state = STATE_GONE; }
