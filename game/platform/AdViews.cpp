// AdViews.cpp - the stand-in ad views: the footer banner strip, the
// full-screen ad card with its close button, and the header ad's switch.
#include <string>

#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "platform/DesktopActivity.h"
#include "platform/DialogLook.h"
#include "platform/PlatformSettings.h"

using bf::Color4B;
using bf::Size;
using bf::Vec2;
using namespace DialogLook;

namespace {
// The banner lies under every dialog of the overlay.
constexpr int kBannerZ = 0;
}  // namespace

void DesktopActivity::setHeaderAd(bool shown, int n) { headerShown_ = shown; }

void DesktopActivity::showFooterBanner(const std::string& locationId) {
    hideFooterBanner();
    const Size screen = bf::Director::shared().getVisibleSize();
    const float h = PlatformSettings::kFooterBannerHeight;
    auto* strip = bf::LayerColor::create(Color4B(58, 58, 62, 235), screen.width, h);
    strip->setName("footer-banner");
    strip->setPosition(0, 0);
    auto* edge = bf::LayerColor::create(Color4B(120, 120, 126, 255), screen.width, 2);
    edge->setPosition(0, h - 2);
    strip->addChild(edge);
    auto* label = MakeLabel("広告バナー", 22, Color4B(190, 190, 196, 255), screen.width);
    label->setPosition(screen.width / 2, h / 2);
    strip->addChild(label);
    overlay()->addChild(strip, kBannerZ);
    banner_ = strip;
}

void DesktopActivity::hideFooterBanner() {
    syncWithDirector();
    if (banner_) banner_->removeFromParent();
    banner_ = nullptr;
}

bool DesktopActivity::isFooterBannerShown() {
    syncWithDirector();
    return banner_ != nullptr;
}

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
