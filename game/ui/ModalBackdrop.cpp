// ModalBackdrop.cpp - the backdrop sprite and the swallowing listener of modal screens.
#include "ui/ModalBackdrop.h"

#include <algorithm>

#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"

using namespace bf;

Sprite* CreateModalBackdrop() {
    Sprite* backdrop = Sprite::create("none.png");
    backdrop->setPosition(Vec2(0, 0));
    backdrop->setColor(Color3B::black());
    backdrop->setOpacity(0);
    // Cover the whole visible area on screens taller than the design.
    const float h = backdrop->getContentSize().height;
    if (h > 0) backdrop->setScale(std::max(1.0f, Director::shared().getVisibleSize().height / h));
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
