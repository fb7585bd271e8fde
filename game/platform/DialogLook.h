// DialogLook.h - how the desktop stand-in draws the phone's native views:
// navy panels with a gold frame and cut corners, white text in the game's
// bold face, gold-edged primary and grey secondary buttons, and a dim
// backdrop whose listener swallows every touch below a dialog.
#pragma once

#include <string>

#include "engine/core/base.h"
#include "engine/ui/menu.h"

namespace bf {
class Label;
}  // namespace bf

namespace DialogLook {

constexpr const char* kFont = "fonts/mplus-2p-bold.ttf";
const bf::Color4B kNavy(18, 28, 58, 250);
const bf::Color4B kNavyDeep(10, 16, 36, 255);
const bf::Color4B kGold(214, 176, 64, 255);
const bf::Color4B kGoldDark(150, 118, 34, 255);
const bf::Color4B kWhite(255, 255, 255, 255);
const bf::Color4B kGrey(110, 110, 120, 255);
const bf::Color4B kGreyDark(70, 70, 80, 255);
const bf::Color4B kDim(0, 0, 0, 150);

constexpr float kPanelWidth = 540;
constexpr float kTextWidth = 480;
constexpr float kFrame = 5;     // gold frame around panels
constexpr float kChamfer = 10;  // cut corners, for a rounded look
constexpr float kButtonHeight = 76;
constexpr float kGap = 24;
constexpr float kTitleSize = 30;
constexpr float kTextSize = 26;
constexpr float kButtonTextSize = 28;

// The root of one full-screen dialog, named after its kind ("alert", ...).
class PlatformDialog : public bf::Layer {
public:
    static PlatformDialog* create(const std::string& kindName);
    const char* typeName() const override { return "PlatformDialog"; }
    // The dialog is built about the screen's centre: on a new visible size
    // everything but the backdrop (which keeps the screen's size) moves with
    // the centre.
    void onVisibleSizeChanged(bf::Size oldSize, bf::Size newSize) override;
};

// Fills `size` at `origin` of `parent` with corners cut by `chamfer`.
void AddChamferedRect(bf::Node* parent, bf::Vec2 origin, bf::Size size, bf::Color4B color, float chamfer);
// A framed panel (gold edge, `fill` inside) centred at `centre`.
void AddPanel(bf::Node* parent, bf::Vec2 centre, bf::Size size, bf::Color4B fill = kNavy);
// A centred label in the dialogs' face, wrapped to `width`.
bf::Label* MakeLabel(const std::string& text, float size, bf::Color4B color, float width);
// A menu button; `primary` buttons are gold-edged navy, the others grey.
bf::MenuItem* MakeButton(const std::string& text, float width, bool primary, bf::MenuItem::Callback cb);
// The dim backdrop under a dialog's panel.
void AddBackdrop(bf::Node* root, bf::Color4B dim);
// Makes `root` take every touch, so nothing below a dialog reacts.
void SwallowTouches(bf::Node* root);

}  // namespace DialogLook
