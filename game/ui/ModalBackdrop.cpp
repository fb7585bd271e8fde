// ModalBackdrop.cpp - the backdrop veil and the swallowing listener of modal screens.
#include "ui/ModalBackdrop.h"

#include <algorithm>

#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/node.h"

using namespace bf;

Dimmer* CreateModalBackdrop() {
    // A veil the renderer can take into the frame under it rather than fill
    // (see Dimmer). At least the design area; taller or wider windows get
    // one as large.
    const Size visible = Director::shared().getVisibleSize();
    Dimmer* backdrop =
        Dimmer::create(Size(std::max(kDesignWidth, visible.width), std::max(kDesignHeight, visible.height)));
    backdrop->setPosition(Vec2(0, 0));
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
