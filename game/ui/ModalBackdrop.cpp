// ModalBackdrop.cpp - the backdrop veil and the swallowing listener of modal screens.
#include "ui/ModalBackdrop.h"

#include <algorithm>

#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/node.h"

using namespace bf;

namespace {
// At least the design area; taller or wider windows get one as large.
Size BackdropSize() {
    const Size visible = Director::shared().getVisibleSize();
    return Size(std::max(kDesignWidth, visible.width), std::max(kDesignHeight, visible.height));
}
}  // namespace

Dimmer* CreateModalBackdrop() {
    // A veil the renderer can take into the frame under it rather than fill
    // (see Dimmer), as large as the screen whenever the screen changes.
    Dimmer* backdrop = Dimmer::create(BackdropSize());
    backdrop->setPosition(Vec2(0, 0));
    backdrop->setRelayout([](Node* self) { self->setContentSize(BackdropSize()); });
    return backdrop;
}

void ScaleToCoverScreen(Node* picture) {
    auto cover = [](Node* self) {
        const Size visible = Director::shared().getVisibleSize();
        const Size dot = self->getContentSize();
        if (dot.width > 0 && dot.height > 0)
            self->setScale(std::max(visible.width / dot.width, visible.height / dot.height));
    };
    cover(picture);
    picture->setRelayout(cover);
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
