// DialogLook.cpp - panels, labels, buttons and backdrops of the stand-in's
// native views.
#include "platform/DialogLook.h"

#include <algorithm>

#include "engine/scene/events.h"
#include "engine/text/label.h"

using bf::Color4B;
using bf::Size;
using bf::Vec2;

namespace DialogLook {

namespace {

// The face of a button: a chamfered plate with a centred, outlined caption.
bf::Node* ButtonFace(const std::string& text, Size size, Color4B plate, Color4B edge) {
    auto* face = bf::Node::create();
    face->setContentSize(size);
    // The edge colour fills the whole plate and the plate colour covers it from 3 points in,
    // leaving a rim. A 76 high button gets a 70 high inner plate.
    AddChamferedRect(face, Vec2(0, 0), size, edge, kChamfer);
    AddChamferedRect(face, Vec2(3, 3), Size(size.width - 6, size.height - 6), plate, kChamfer - 2);
    auto* label = MakeLabel(text, kButtonTextSize, kWhite, size.width - 12);
    label->enableOutline(Color4B(0, 0, 0, 255), 2);
    label->setPosition(size.width / 2, size.height / 2);
    face->addChild(label);
    return face;
}

}  // namespace

PlatformDialog* PlatformDialog::create(const std::string& kindName) {
    auto* d = new PlatformDialog();
    d->init();
    d->setName(kindName);
    d->autorelease();
    return d;
}

void PlatformDialog::onVisibleSizeChanged(Size oldSize, Size newSize) {
    bf::Layer::onVisibleSizeChanged(oldSize, newSize);
    // The centre moves by half the growth: from 640 x 960 to 640 x 1136 the shift is (0, 88).
    const Vec2 shift((newSize.width - oldSize.width) * 0.5f, (newSize.height - oldSize.height) * 0.5f);
    for (bf::Node* child : getChildren()) {
        const Size s = child->getContentSize();
        // AddChamferedRect builds its shapes from LayerColors too, so the type alone does not mark
        // the backdrop: it must also sit at (0, 0) and have the new size, not the old one.
        const bool backdrop = dynamic_cast<bf::LayerColor*>(child) && s.width == newSize.width &&
            s.height == newSize.height && child->getPosition().x == 0 && child->getPosition().y == 0;
        if (!backdrop) child->setPosition(child->getPosition() + shift);
    }
}

void AddChamferedRect(bf::Node* parent, Vec2 origin, Size size, Color4B color, float chamfer) {
    // Caps the cut at half the shorter side, so neither strip gets a negative size. A 100 x 40
    // rect with a cut of 10 becomes strips of 100 x 20 and 80 x 40, a cross that leaves a 10 point
    // square open at each corner.
    chamfer = std::min(chamfer, std::min(size.width, size.height) / 2);
    auto* wide = bf::LayerColor::create(color, size.width, size.height - 2 * chamfer);
    wide->setPosition(origin.x, origin.y + chamfer);
    parent->addChild(wide);
    auto* tall = bf::LayerColor::create(color, size.width - 2 * chamfer, size.height);
    tall->setPosition(origin.x + chamfer, origin.y);
    parent->addChild(tall);
}

void AddPanel(bf::Node* parent, Vec2 centre, Size size, Color4B fill) {
    const Vec2 origin(centre.x - size.width / 2, centre.y - size.height / 2);
    // The gold shape goes in first, 5 points larger on each side, and the fill then covers its
    // middle.
    AddChamferedRect(parent, Vec2(origin.x - kFrame, origin.y - kFrame),
                     Size(size.width + 2 * kFrame, size.height + 2 * kFrame), kGold, kChamfer + kFrame);
    AddChamferedRect(parent, origin, size, fill, kChamfer);
}

bf::Label* MakeLabel(const std::string& text, float size, Color4B color, float width) {
    auto* label = bf::Label::createWithTTF(text, kFont, size, Size(width, 0), bf::TextHAlignment::Center);
    label->setTextColor(color);
    return label;
}

bf::MenuItem* MakeButton(const std::string& text, float width, bool primary, bf::MenuItem::Callback cb) {
    const Size size(width, kButtonHeight);
    bf::Node* normal = primary ? ButtonFace(text, size, kNavyDeep, kGold) : ButtonFace(text, size, kGreyDark, kGrey);
    // A pressed primary button keeps its gold edge and changes plate; a pressed secondary one has
    // plate and edge in the same grey, so its rim disappears.
    bf::Node* pressed = primary ? ButtonFace(text, size, kGoldDark, kGold) : ButtonFace(text, size, kGrey, kGrey);
    return bf::MenuItemSprite::create(normal, pressed, nullptr, std::move(cb));
}

// Order -1 puts the backdrop behind children added at the default order, whenever they are added.
void AddBackdrop(bf::Node* root, Color4B dim) { root->addChild(bf::LayerColor::create(dim), -1); }

void SwallowTouches(bf::Node* root) {
    auto* listener = bf::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, and only a claimed touch is swallowed, so both settings are
    // needed.
    listener->onTouchBegan = [](bf::Touch*, bf::Event*) { return true; };
    bf::EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, root);
}

}  // namespace DialogLook
