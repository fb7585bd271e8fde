// CustomSprite.h - an image sprite with a fixed base scale that is applied
// only when it is drawn. Scale actions and setScale work on top of the base
// scale, while the content size, bounding box, hit area and children keep the
// sprite's own scale. The factory loads the picture, attaches the sprite to a
// parent and places it in one call (portraits, dimmers and panels of the
// visit screens).
#pragma once

#include <string>

#include "engine/scene/sprite.h"

class CustomSprite : public bf::Sprite {
public:
    // Loads `file`; null when the picture cannot be loaded. A null parent
    // leaves the sprite unattached (the caller adds it).
    static CustomSprite* create(const std::string& file, bf::Node* parent, bf::Vec2 position, float scale);
    static CustomSprite* create(const std::string& file, bf::Node* parent, bf::Vec2 position, bf::Vec2 scale);
    ~CustomSprite() override = default;
    const char* typeName() const override { return "CustomSprite"; }

    using bf::Sprite::init;
    // Stores parent and base scale, adds the sprite to the parent (when
    // given), places it and schedules the per-frame update.
    virtual bool init(bf::Node* parent, bf::Vec2 position, bf::Vec2 baseScale);

    // Draws with the base scale multiplied into the sprite's own scale.
    void draw(bf::Renderer& renderer, const bf::Affine& transform) override;
    bool opaqueArea(const bf::Affine& transform, bf::Rect* worldRect) const override;

    bf::Vec2 getBaseScale() const { return m_BaseScale; }
    bf::Node* getCreatedParent() const { return m_Parent; }

protected:
    CustomSprite() = default;

private:
    // The transform draw() draws with, given the one it is called with.
    bf::Affine drawingTransform(const bf::Affine& transform) const;
    bf::Node* m_Parent = nullptr;  // not owned
    bf::Vec2 m_BaseScale{1, 1};
};
