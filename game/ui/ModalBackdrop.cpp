// ModalBackdrop.cpp - the backdrop sprite and the swallowing listener of modal screens.
#include "ui/ModalBackdrop.h"

#include <algorithm>

#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"

using namespace bf;

Sprite* CreateModalBackdrop() {
    // A plain colour rectangle, not a picture: the renderer draws it as an
    // untextured quad, which fills far faster than a full-screen texture.
    // At least the design area; taller or wider windows get one as large.
    const Size visible = Director::shared().getVisibleSize();
    Sprite* backdrop = Sprite::create();
    backdrop->setTextureRect(
        Rect(0, 0, std::max(kDesignWidth, visible.width), std::max(kDesignHeight, visible.height)));
    backdrop->setPosition(Vec2(0, 0));
    backdrop->setColor(Color3B::black());
    backdrop->setOpacity(0);
    return backdrop;
}

void SwallowTouchesUnder(Node* owner) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // When the screen goes away, the rest of the taps that closed it are held.
    listener->setModalBarrier(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [](Touch*, Event*) {};
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, owner);
}
