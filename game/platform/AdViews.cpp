// AdViews.cpp - the stand-in ad views. Without an ad network a kit has
// nothing to fill its views with, so:
//  - the footer banner keeps its strip at the bottom of the screen (every
//    screen's layout leaves that space free) and fills it with the game's own
//    hints about play, a few seconds each, in the game's navy and brass;
//  - a full-screen spot shows nothing, as a phone does when the network has
//    no ad, unless the old stand-in cards were asked for (`--ad-cards`, the
//    `ad-cards on` command): then a card names the spot and waits for 閉じる.
// Only engine nodes are used here, so the browser build draws the same.
#include <string>

#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "platform/DesktopActivity.h"
#include "platform/DialogLook.h"
#include "platform/PlatformSettings.h"
#include "state/BannerHints.h"
#include "state/GameLook.h"

using bf::Color4B;
using bf::Size;
using bf::Vec2;
using namespace DialogLook;

namespace {

// The banner lies under every dialog of the overlay.
constexpr int kBannerZ = 0;

// --- the hint strip's look, points ---
constexpr float kBrassEdge = 3;  // brass line along the top of the strip
constexpr float kSideMargin = 18;
constexpr Size kBadgeSize(96, 40);
constexpr float kBadgeTextSize = 22;
constexpr float kHintTextSize = 23;
constexpr float kHintLineHeight = 32;  // two lines fit the strip with room to spare
constexpr float kHintFadeSeconds = 0.3f;
const Color4B kStripFill(16, 24, 50, 250);
const Color4B kStripInner(24, 36, 72, 255);
const Color4B kHintText(244, 238, 222, 255);

// The footer banner strip: a badge "ヒント" and one hint of kBannerHints,
// replaced by the next every kBannerHintSeconds. The activity tells it which
// hint to start with, so that a new strip (the next scene) goes on where the
// last one stopped.
class BannerHintStrip : public bf::Node {
public:
    static BannerHintStrip* create(float width, float height, int firstHint) {
        auto* s = new BannerHintStrip();
        s->init();
        s->build(width, height, firstHint);
        s->autorelease();
        return s;
    }
    const char* typeName() const override { return "BannerHintStrip"; }
    void onEnter() override {
        Node::onEnter();
        scheduleUpdate();
    }
    void update(float dt) override {
        shownFor_ += dt;
        if (shownFor_ < PlatformSettings::kBannerHintSeconds) return;
        shownFor_ = 0;
        showHint(hint_ + 1);
        label_->setOpacity(0);
        label_->runAction(bf::FadeIn::create(kHintFadeSeconds));
    }
    int hint() const { return hint_; }
    const std::string& hintText() const { return label_->getString(); }

private:
    void build(float width, float height, int firstHint) {
        setName("footer-banner");
        setContentSize(Size(width, height));
        addChild(bf::LayerColor::create(kStripFill, width, height));
        addChild(bf::LayerColor::create(kStripInner, width, height - 2 * kBrassEdge - 6));
        auto* edge = bf::LayerColor::create(kGold, width, kBrassEdge);
        edge->setPosition(0, height - kBrassEdge);
        addChild(edge);

        const Vec2 badgeOrigin(kSideMargin, (height - kBrassEdge - kBadgeSize.height) / 2);
        AddChamferedRect(this, badgeOrigin, kBadgeSize, kGold, kChamfer);
        auto* badge = bf::Label::createWithTTF("ヒント", kFontBlack, kBadgeTextSize, Size(kBadgeSize.width, 0),
                                               bf::TextHAlignment::Center);
        badge->setTextColor(kNavyDeep);
        badge->setPosition(badgeOrigin.x + kBadgeSize.width / 2, badgeOrigin.y + kBadgeSize.height / 2);
        addChild(badge);

        const float textLeft = badgeOrigin.x + kBadgeSize.width + kSideMargin;
        const float textWidth = width - textLeft - kSideMargin;
        label_ = bf::Label::createWithTTF("", kFontBold, kHintTextSize, Size(textWidth, 0), bf::TextHAlignment::Left);
        label_->setLineHeight(kHintLineHeight);
        label_->setTextColor(kHintText);
        label_->setAnchorPoint(Vec2(0, 0.5f));
        label_->setPosition(textLeft, (height - kBrassEdge) / 2);
        addChild(label_);
        showHint(firstHint);
    }
    void showHint(int index) {
        hint_ = ((index % kBannerHintCount) + kBannerHintCount) % kBannerHintCount;
        label_->setString(kBannerHints[hint_]);
    }

    bf::Label* label_ = nullptr;  // owned as a child
    int hint_ = 0;
    float shownFor_ = 0;
};

}  // namespace

void DesktopActivity::setHeaderAd(bool shown, int n) { headerShown_ = shown; }

// --- footer banner -----------------------------------------------------------------

void DesktopActivity::showFooterBanner(const std::string& locationId) {
    hideFooterBanner();
    const Size screen = bf::Director::shared().getVisibleSize();
    auto* strip = BannerHintStrip::create(screen.width, PlatformSettings::kFooterBannerHeight, nextBannerHint_);
    strip->setPosition(0, 0);
    overlay()->addChild(strip, kBannerZ);
    banner_ = strip;
}

void DesktopActivity::hideFooterBanner() {
    syncWithDirector();
    if (banner_) {
        // The next strip starts with the hint after the one shown last.
        nextBannerHint_ = static_cast<BannerHintStrip*>(banner_.get())->hint() + 1;
        banner_->removeFromParent();
    }
    banner_ = nullptr;
}

bool DesktopActivity::isFooterBannerShown() {
    syncWithDirector();
    return banner_ != nullptr;
}

std::string DesktopActivity::footerBannerHint() {
    syncWithDirector();
    return banner_ ? static_cast<BannerHintStrip*>(banner_.get())->hintText() : std::string();
}

// --- full-screen spots ------------------------------------------------------------------

bf::Node* DesktopActivity::buildFullScreenAd(const std::string& spotId) {
    const Size screen = bf::Director::shared().getVisibleSize();
    auto* root = PlatformDialog::create(DialogKindName(DialogKind::FullScreenAd));
    AddBackdrop(root, Color4B(0, 0, 0, 190));
    const Vec2 centre(screen.width / 2, screen.height / 2);
    const Size card(460, 600);
    AddChamferedRect(root, Vec2(centre.x - card.width / 2 - 3, centre.y - card.height / 2 - 3),
                     Size(card.width + 6, card.height + 6), Color4B(150, 150, 150, 255), kChamfer);
    AddChamferedRect(root, Vec2(centre.x - card.width / 2, centre.y - card.height / 2), card,
                     Color4B(236, 236, 232, 255), kChamfer);
    auto* title = MakeLabel("広告", 72, Color4B(90, 90, 90, 255), card.width);
    title->setPosition(centre.x, centre.y + 80);
    root->addChild(title, 1);
    auto* spot = MakeLabel("spot " + spotId, 22, Color4B(130, 130, 130, 255), card.width);
    spot->setPosition(centre.x, centre.y);
    root->addChild(spot, 1);

    auto* menu = bf::Menu::create();
    menu->setPosition(0, 0);
    bf::MenuItem* close = MakeButton("閉じる", 240, false, [this, root](bf::Ref*) { closeDialog(root); });
    close->setPosition(centre.x, centre.y - card.height / 2 + 70);
    menu->addItem(close);
    root->addChild(menu, 2);
    return root;
}

void DesktopActivity::showFullScreenAd(const std::string& spotId) {
    // No network, no fill: the game goes on untouched (the call is in the log).
    if (!adCards_) return;
    // One card at a time; a second show while it is up changes nothing.
    if (newest(DialogKind::FullScreenAd)) return;
    openDialog(Dialog{DialogKind::FullScreenAd, buildFullScreenAd(spotId)});
}

bool DesktopActivity::closeFullScreenAd(std::string* error) {
    Dialog* d = newest(DialogKind::FullScreenAd);
    if (!d) {
        *error = "close-ad: no full-screen ad is shown";
        return false;
    }
    closeDialog(d->node.get());
    return true;
}
