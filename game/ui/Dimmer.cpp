// Dimmer.cpp - the untextured full-screen darkening rectangle.
#include "ui/Dimmer.h"

#include <algorithm>

#include "engine/render/sprite.h"
#include "engine/scene/director.h"

using namespace bf;

Sprite* CreateDimmer(uint8_t opacity) {
    const Size visible = Director::shared().getVisibleSize();
    Sprite* dimmer = Sprite::create();
    // At least the design area; taller or wider windows get one as large as they are.
    dimmer->setTextureRect(
        Rect(0, 0, std::max(kDesignWidth, visible.width), std::max(kDesignHeight, visible.height)));
    dimmer->setPosition(Vec2(0, 0));
    dimmer->setColor(Color3B::black());
    dimmer->setOpacity(opacity);
    return dimmer;
}
