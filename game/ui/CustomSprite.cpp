// CustomSprite.cpp - a sprite drawn at an extra base scale.
#include "ui/CustomSprite.h"

using namespace bf;

// ---------------------------------------------------------------------------
// Factories
// ---------------------------------------------------------------------------

CustomSprite* CustomSprite::create(const std::string& file, Node* parent, Vec2 position, float scale) {
    return create(file, parent, position, Vec2(scale, scale));
}

CustomSprite* CustomSprite::create(const std::string& file, Node* parent, Vec2 position, Vec2 scale) {
    auto* sprite = new CustomSprite();
    if (!sprite->initWithFile(file)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    sprite->init(parent, position, scale);
    return sprite;
}

bool CustomSprite::init(Node* parent, Vec2 position, Vec2 baseScale) {
    m_Parent = parent;
    m_BaseScale = baseScale;
    if (parent) parent->addChild(this);
    setPosition(position);
    scheduleUpdate();
    return true;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

// The world transform passed in is parent * T * R * S * A^-1 (A = anchor
// offset). Drawing at scale S*B is then transform * A * B * A^-1, the same
// result as setting the scale to S*B, taking the world transform and
// restoring the scale, without touching the node.
Affine CustomSprite::drawingTransform(const Affine& transform) const {
    if (m_BaseScale.x == 1 && m_BaseScale.y == 1) return transform;
    const Vec2 ap = getAnchorPointInPoints();
    return transform * Affine::translation(ap.x, ap.y) * Affine::scaling(m_BaseScale.x, m_BaseScale.y) *
        Affine::translation(-ap.x, -ap.y);
}

void CustomSprite::draw(Renderer& renderer, const Affine& transform) {
    Sprite::draw(renderer, drawingTransform(transform));
}

bool CustomSprite::opaqueArea(const Affine& transform, Rect* worldRect) const {
    return Sprite::opaqueArea(drawingTransform(transform), worldRect);
}
