// DisabledLook.cpp - the disabled look of a button picture.
#include "ui/DisabledLook.h"

#include "engine/scene/sprite.h"

using namespace bf;

Sprite* CreateDisabledImage(const std::string& picture) {
    Sprite* sprite = Sprite::create(picture);
    if (sprite) sprite->setColor(Color3B(kDisabledGrey, kDisabledGrey, kDisabledGrey));
    return sprite;
}
