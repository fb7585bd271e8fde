// effects.h - drawing effects: the radial (and bar) progress timer with its
// actions, the stencil clipping node, the draw node (dots, rectangles) and
// the render texture.
#pragma once

#include <string>
#include <vector>

#include "engine/render/render_types.h"
#include "engine/scene/action.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace bf {

// ---------------------------------------------------------------------------
// ProgressTimer
// ---------------------------------------------------------------------------

// Shows part of a sprite: Radial fills clockwise from twelve o'clock around
// the centre, Bar from the left edge to the right. Percentage 0-100. The
// timer's content size is the sprite's; the sprite itself is not a child.
class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    static ProgressTimer* create(Sprite* sprite);
    const char* typeName() const override { return "ProgressTimer"; }

    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    void setPercentage(float percent);
    float getPercentage() const { return percent_; }
    Sprite* getSprite() const { return sprite_.get(); }
    void setSprite(Sprite* sprite);

    void setOpacity(uint8_t o) override;
    void setColor(Color3B c) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(Color3B parentColor) override;
    void draw(Renderer& renderer, const Affine& transform) override;
    // The triangle mesh draw() records (for tests): world positions.
    bool buildMesh(const Affine& transform, std::vector<Vertex>* verts, std::vector<uint16_t>* indices) const;

private:
    ProgressTimer() = default;
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percent_ = 0;
    mutable std::vector<Vertex> verts_;
    mutable std::vector<uint16_t> indices_;
};

// Moves a progress timer's percentage to a value (from its current one).
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo(float duration, float from, float to, bool fromCurrent)
        : ActionInterval(duration), from_(from), to_(to), fromCurrent_(fromCurrent) {}
    float from_, to_;
    bool fromCurrent_;
};

// Moves a progress timer's percentage from one value to another.
class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    ProgressFromTo* clone() const override;
    ActionInterval* reverse() const override;

private:
    ProgressFromTo(float duration, float from, float to) : ProgressTo(duration, from, to, false) {}
};

// ---------------------------------------------------------------------------
// ClippingNode
// ---------------------------------------------------------------------------

// Draws its children only where its stencil node draws (or, inverted, only
// where it does not). Stencil pixels whose alpha is at or below the alpha
// threshold do not count; a threshold of 1 counts the stencil's whole quads.
// The stencil is visited like a child (it may move and scale with actions)
// but never shows. Uses one bit of the 8-bit stencil buffer per nesting level;
// an inverted clip whose stencil is a single opaque sprite lying square on
// the screen needs none: its content is drawn around the hole under scissors.
class ClippingNode : public Node {
public:
    static constexpr int kMaxNesting = kMaxStencilClipDepth;

    static ClippingNode* create(Node* stencil = nullptr);
    ~ClippingNode() override;
    const char* typeName() const override { return "ClippingNode"; }

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool on) { inverted_ = on; }
    bool isInverted() const { return inverted_; }

    void onEnter() override;
    void onExit() override;
    // Cleans up the stencil too: it is no child, and an action still moving
    // it would otherwise keep it alive after the clipping node has gone.
    void cleanup() override;
    void visit(Renderer& renderer, const Affine& parentTransform) override;
    bool visitsLikeNode() const override { return false; }

private:
    ClippingNode() = default;
    bool visitAroundRectangle(Renderer& renderer, const Affine& parentTransform);
    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
};

// ---------------------------------------------------------------------------
// DrawNode
// ---------------------------------------------------------------------------

// Collects simple filled shapes in its own space and draws them as one mesh.
class DrawNode : public Node {
public:
    // Segments of a circle's rim.
    static constexpr int kCircleSegments = 32;

    static DrawNode* create();
    const char* typeName() const override { return "DrawNode"; }

    // A filled circle; colour components 0-1 with straight alpha.
    void drawDot(Vec2 centre, float radius, Color4F color);
    void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);
    void drawPolygon(const std::vector<Vec2>& points, Color4F fill);
    void clear();
    int shapeCount() const { return shapes_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }

    void draw(Renderer& renderer, const Affine& transform) override;

private:
    DrawNode() = default;
    Vertex colored(Vec2 p, Color4F c) const;
    std::vector<Vertex> local_;  // in node space, straight colours
    std::vector<uint16_t> indices_;
    std::vector<Vertex> world_;
    int shapes_ = 0;
    BlendFunc blend_ = BlendFunc::premultiplied();
};

// ---------------------------------------------------------------------------
// RenderTexture
// ---------------------------------------------------------------------------

// An off-screen picture of `width` x `height` pixels. Between begin() and
// end() whatever is visited (in points, origin at the texture's bottom-left)
// draws into it. Its sprite shows the texture the right way up (flipped
// vertically, since render targets hold the picture bottom row first) and is
// what the render texture draws as a node.
class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    const char* typeName() const override { return "RenderTexture"; }

    void beginWithClear(Color4F clear);
    void begin();  // keeps what is there
    void end();
    // Visits `node` (with its own transform) into the texture, cleared first.
    void renderNode(Node* node, Color4F clear = Color4F(0, 0, 0, 0));
    void clear(Color4F c);

    Texture2D* getTexture() const { return texture_.get(); }
    Sprite* getSprite() const { return sprite_; }
    // Reads the texture back, rows top to bottom (RGBA, straight alpha).
    bool readPixels(std::vector<uint8_t>* rgba) const;

private:
    RenderTexture() = default;
    RefPtr<Texture2D> texture_;
    Sprite* sprite_ = nullptr;
    bool inFrame_ = false;
};

}  // namespace bf
