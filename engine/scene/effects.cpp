// effects.cpp - ProgressTimer and its actions, ClippingNode, DrawNode and
// RenderTexture.
#include "engine/scene/effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace bf {

namespace {

// Where a ray from the centre of the unit square at `degrees` clockwise from
// straight up leaves the square.
Vec2 RadialEdgePoint(float degrees) {
    const float r = DegreesToRadians(degrees);
    // Sine goes to x and cosine to y because the angle starts at straight up and turns clockwise.
    const float dx = std::sin(r), dy = std::cos(r);
    // Stretches the direction until its longer component reaches the side, half a unit from the
    // centre. At 90 degrees k is 0.5 and the point is (1, 0.5); at 45 degrees both components
    // reach 0.5 and it is the corner (1, 1).
    const float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    return Vec2(Clampf(0.5f + dx * k, 0, 1), Clampf(0.5f + dy * k, 0, 1));
}

// The program that drops stencil pixels at or below an alpha threshold.
const char* kAlphaTestVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";
// The alpha tested is the texture's times the vertex colour's, so a faded stencil sprite marks
// fewer pixels. At a threshold of 0 only fully transparent pixels are dropped.
const char* kAlphaTestFragment = R"(
precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    if (c.a <= u_alphaThreshold) discard;
    gl_FragColor = c;
}
)";

// Built on first use and shared by all clipping nodes. A failed build is remembered and returns
// null from then on, so it is logged once and not retried every frame; clipping then goes on
// without the alpha test.
ShaderProgram* AlphaTestProgram() {
    static RefPtr<ShaderProgram> program;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string log;
        program = ShaderProgram::createFromSource(kAlphaTestVertex, kAlphaTestFragment, &log);
        if (!program) logError("clipping: alpha-test program failed: %s", log.c_str());
    }
    return program.get();
}

// Gives every textured sprite of a subtree `program`, remembering the old ones.
void SwapPrograms(Node* n, ShaderProgram* program, std::vector<std::pair<Sprite*, RefPtr<ShaderProgram>>>* saved) {
    if (auto* s = dynamic_cast<Sprite*>(n)) {
        // The alpha-test program samples a texture, so sprites without one keep their own program
        // and mark their whole shape.
        if (s->getTexture()) {
            // The saved reference keeps the old program alive while the sprite uses the other one.
            saved->emplace_back(s, RefPtr<ShaderProgram>(s->getShaderProgram()));
            s->setShaderProgram(program);
        }
    }
    for (Node* c : n->getChildren()) SwapPrograms(c, program, saved);
}

}  // namespace

// ---------------------------------------------------------------------------
// ProgressTimer
// ---------------------------------------------------------------------------

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    p->init();
    p->setAnchorPoint(Vec2(0.5f, 0.5f));
    p->setSprite(sprite);
    p->autorelease();
    return p;
}

// The sprite is held but not added as a child, so opacity and colour do not reach it through the
// tree. They are handed over here and in the four overrides below. A null sprite empties the
// content size, and nothing is drawn.
void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
    if (sprite) {
        sprite->updateDisplayedOpacity(displayedOpacity_);
        sprite->updateDisplayedColor(displayedColor_);
    }
}

// The clamp also absorbs eased actions that overshoot their goal, so buildMesh() never sees more
// than a full sweep.
void ProgressTimer::setPercentage(float percent) { percent_ = Clampf(percent, 0, 100); }

void ProgressTimer::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    if (sprite_) sprite_->updateDisplayedOpacity(displayedOpacity_);
}

void ProgressTimer::setColor(Color3B c) {
    Node::setColor(c);
    if (sprite_) sprite_->updateDisplayedColor(displayedColor_);
}

void ProgressTimer::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    // The setters cover changes on this node; this override and the colour one cover changes that
    // come down from a parent.
    if (sprite_) sprite_->updateDisplayedOpacity(displayedOpacity_);
}

void ProgressTimer::updateDisplayedColor(Color3B parentColor) {
    Node::updateDisplayedColor(parentColor);
    if (sprite_) sprite_->updateDisplayedColor(displayedColor_);
}

bool ProgressTimer::buildMesh(const Affine& transform, std::vector<Vertex>* verts,
                              std::vector<uint16_t>* indices) const {
    // Cleared before the early return, so a false result leaves both outputs empty rather than
    // holding the last mesh.
    verts->clear();
    indices->clear();
    Quad q;
    if (!sprite_ || percent_ <= 0 || !sprite_->buildQuad(transform, &q)) return false;
    const float f = percent_ / 100.0f;
    if (type_ == Type::Bar) {
        // The bar grows from the left edge: at 25 percent its corners lie at 0 and 0.25 across,
        // over the full height. Two triangles share the diagonal.
        verts->push_back(QuadPoint(q, 0, 0));
        verts->push_back(QuadPoint(q, f, 0));
        verts->push_back(QuadPoint(q, 0, 1));
        verts->push_back(QuadPoint(q, f, 1));
        *indices = {0, 1, 2, 2, 1, 3};
        return true;
    }
    // Radial: a fan around the centre from twelve o'clock, clockwise, through
    // every corner the sweep has passed, to the point it has reached.
    const float sweep = 360.0f * f;
    // At 50 percent the sweep is 180 degrees: centre, top middle, corners (1, 1) and (1, 0), then
    // the end point (0.5, 0). That is five vertices and three triangles.
    verts->push_back(QuadPoint(q, 0.5f, 0.5f));
    verts->push_back(QuadPoint(q, 0.5f, 1.0f));
    // Listed in the order the sweep meets them. The test below is strict because at exactly 45
    // degrees the end point is the corner itself, which would otherwise appear twice.
    const struct { float angle, s, t; } corners[4] = {{45, 1, 1}, {135, 1, 0}, {225, 0, 0}, {315, 0, 1}};
    for (const auto& c : corners)
        if (c.angle < sweep) verts->push_back(QuadPoint(q, c.s, c.t));
    const Vec2 end = RadialEdgePoint(sweep);
    verts->push_back(QuadPoint(q, end.x, end.y));
    // Each triangle joins the centre to two neighbouring rim points, so n vertices give n - 2
    // triangles. A full circle has seven vertices and five triangles.
    for (uint16_t i = 1; i + 1 < uint16_t(verts->size()); ++i) indices->insert(indices->end(), {0, i, uint16_t(i + 1)});
    return true;
}

void ProgressTimer::draw(Renderer& renderer, const Affine& transform) {
    // The two buffers are members so that their storage is reused from frame to frame. A true
    // result also guarantees that sprite_ is set, which the call below relies on.
    if (!buildMesh(transform, &verts_, &indices_)) return;
    renderer.drawTriangles(sprite_->getTexture(), verts_.data(), int(verts_.size()), indices_.data(),
                           int(indices_.size()), sprite_->getBlendFunc(), sprite_->getShaderProgram());
}

ProgressTo* ProgressTo::create(float duration, float percent) {
    // The start value 0 is only a placeholder; with the last argument true, startWithTarget()
    // replaces it by the timer's percentage at that moment.
    auto* a = new ProgressTo(duration, 0, percent, true);
    a->autorelease();
    return a;
}

ProgressTo* ProgressTo::clone() const {
    // Passes fromCurrent_ on, so a clone of a ProgressTo reads its own target's percentage when it
    // starts instead of reusing this one's.
    auto* a = new ProgressTo(duration_, from_, to_, fromCurrent_);
    a->autorelease();
    return a;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (fromCurrent_)
        if (auto* p = dynamic_cast<ProgressTimer*>(target)) from_ = p->getPercentage();
}

void ProgressTo::update(float t) {
    // Linear between the ends: from 20 to 80, t = 0.5 sets 50. A target that is not a
    // ProgressTimer is left alone.
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    auto* a = new ProgressFromTo(duration, fromPercent, toPercent);
    a->autorelease();
    return a;
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }
ActionInterval* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

// ---------------------------------------------------------------------------
// ClippingNode
// ---------------------------------------------------------------------------

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* c = new ClippingNode();
    c->init();
    c->setStencil(stencil);
    c->autorelease();
    return c;
}

ClippingNode::~ClippingNode() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
}

void ClippingNode::setStencil(Node* stencil) {
    // The old stencil exits while it is still held, as the assignment may drop its last reference.
    // The new one enters at once only when this node is running; otherwise onEnter() does it
    // later.
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    stencil_ = stencil;
    if (stencil_ && running_) stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    // The stencil is no child, but its actions run while the node is shown.
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    // The base class knows nothing of the stencil, so its actions and schedules have to be stopped
    // from here.
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

namespace {

// True when no node of the subtree below `n` is drawn by a global z of its own.
bool NoGlobalZBelow(Node* n) {
    // Such nodes are drawn later by DrawGlobalZNodes(), after a band's scissor has been popped, so
    // the band method cannot confine them. The node `n` itself is not tested.
    for (Node* c : n->getChildren())
        if (c->getGlobalZOrder() != 0 || !NoGlobalZBelow(c)) return false;
    return true;
}

}  // namespace

// An inverted clip whose stencil is one plain opaque rectangle of the screen
// (the tutorial's spotlight): the content is drawn in the bands around the
// hole, each under a scissor, so no stencil is marked and nothing is filled
// inside the hole. False when the stencil is anything else.
bool ClippingNode::visitAroundRectangle(Renderer& renderer, const Affine& parentTransform) {
    // The cheap tests come first. A stencil with children is refused because they could mark
    // pixels beyond the sprite's own rectangle.
    auto* hole = dynamic_cast<Sprite*>(stencil_.get());
    Rect area;
    if (!inverted_ || !hole || !hole->isVisible() || !hole->getChildren().empty() || !renderer.visibleArea(&area) ||
        !NoGlobalZBelow(this))
        return false;
    // The transform visit() gives the stencil, followed by the stencil's own, so the hole lies
    // exactly where the stencil path would mark it.
    const Affine world = parentTransform * nodeToParentTransform() * hole->nodeToParentTransform();
    Rect opaque;
    Quad q;
    if (!hole->opaqueArea(world, &opaque) || !hole->buildQuad(world, &q)) return false;
    // Every pixel of the quad marks the stencil: the opaque part must be all of it.
    const float x0 = std::min({q.bl.x, q.br.x, q.tl.x, q.tr.x}), x1 = std::max({q.bl.x, q.br.x, q.tl.x, q.tr.x});
    const float y0 = std::min({q.bl.y, q.br.y, q.tl.y, q.tr.y}), y1 = std::max({q.bl.y, q.br.y, q.tl.y, q.tr.y});
    constexpr float kSame = 1e-3f;
    // Compares the opaque area with the quad's bounding box on all four sides, allowing for float
    // rounding. A transparent margin makes the two differ, and the stencil path is used instead.
    if (std::fabs(opaque.minX() - x0) > kSame || std::fabs(opaque.maxX() - x1) > kSame ||
        std::fabs(opaque.minY() - y0) > kSame || std::fabs(opaque.maxY() - y1) > kSame)
        return false;
    // Below and above the hole across the whole area, then left and right of it.
    const float hx0 = std::max(x0, area.minX()), hx1 = std::min(x1, area.maxX());
    // The hole is cut to the visible area first, so no band can get a negative extent from a hole
    // that reaches past an edge.
    const float hy0 = std::max(y0, area.minY()), hy1 = std::min(y1, area.maxY());
    if (hx1 <= hx0 || hy1 <= hy0) {
        Node::visit(renderer, parentTransform);  // the hole is out of sight
        return true;
    }
    // In a 100 x 100 area with a hole from (20, 30) to (60, 50), the bands are 100 x 30 below, 100
    // x 50 above, 20 x 20 left and 40 x 20 right. They cover all but the hole and never overlap,
    // so translucent content is not blended twice.
    const Rect bands[4] = {
        Rect(area.minX(), area.minY(), area.size.width, hy0 - area.minY()),
        Rect(area.minX(), hy1, area.size.width, area.maxY() - hy1),
        Rect(area.minX(), hy0, hx0 - area.minX(), hy1 - hy0),
        Rect(hx1, hy0, area.maxX() - hx1, hy1 - hy0),
    };
    for (const Rect& band : bands) {
        // A hole touching an edge of the area leaves no band on that side.
        if (band.size.width <= 0 || band.size.height <= 0) continue;
        renderer.pushScissor(band);
        // The whole subtree is visited once for each band that is left, up to four times a frame.
        Node::visit(renderer, parentTransform);
        renderer.popScissor();
    }
    return true;
}

void ClippingNode::visit(Renderer& renderer, const Affine& parentTransform) {
    if (!visible_) return;
    // Tried before a stencil level is taken, so this path uses up none of the nesting limit.
    if (visitAroundRectangle(renderer, parentTransform)) return;
    if (!stencil_) {
        // Nothing to clip with: an inverted clip hides nothing, a plain one everything.
        if (inverted_) Node::visit(renderer, parentTransform);
        return;
    }
    // The order from here on is fixed: push, draw the stencil, begin the content, draw the
    // children, pop. When the push is refused there is no level to pop, hence the early return.
    if (!renderer.pushStencilClip(inverted_)) {
        logWarn("clipping: more than %d nested clipping nodes; drawing unclipped", kMaxNesting);
        Node::visit(renderer, parentTransform);
        return;
    }
    // Mark the stencil's shape (only its opaque enough pixels when there is
    // an alpha threshold), then draw the children inside it.
    std::vector<std::pair<Sprite*, RefPtr<ShaderProgram>>> saved;
    // A threshold of 1 or more means no alpha test: every pixel the stencil's quads cover then
    // counts, transparent ones included.
    ShaderProgram* alphaTest = alphaThreshold_ < 1.0f ? AlphaTestProgram() : nullptr;
    if (alphaTest) {
        alphaTest->setUniformFloat("u_alphaThreshold", alphaThreshold_);
        SwapPrograms(stencil_.get(), alphaTest, &saved);
    }
    // The stencil is no child, so this node's own transform has to be applied for it by hand.
    stencil_->visit(renderer, parentTransform * nodeToParentTransform());
    renderer.beginStencilClipContent();  // draws the shape before the programs go back
    for (auto& s : saved) s.first->setShaderProgram(s.second.get());
    Node::visit(renderer, parentTransform);
    renderer.popStencilClip();
}

// ---------------------------------------------------------------------------
// DrawNode
// ---------------------------------------------------------------------------

DrawNode* DrawNode::create() {
    auto* d = new DrawNode();
    d->init();
    d->autorelease();
    return d;
}

Vertex DrawNode::colored(Vec2 p, Color4F c) const {
    Vertex v;
    v.x = p.x, v.y = p.y;
    // Adding 0.5 rounds to the nearest step, so 0.5 becomes 128. Colours stay unmultiplied here;
    // draw() multiplies them by alpha once the opacity is known.
    v.r = uint8_t(Clampf(c.r, 0, 1) * 255 + 0.5f);
    v.g = uint8_t(Clampf(c.g, 0, 1) * 255 + 0.5f);
    v.b = uint8_t(Clampf(c.b, 0, 1) * 255 + 0.5f);
    v.a = uint8_t(Clampf(c.a, 0, 1) * 255 + 0.5f);
    return v;
}

void DrawNode::drawDot(Vec2 centre, float radius, Color4F color) {
    std::vector<Vec2> rim;
    for (int i = 0; i < kCircleSegments; ++i) {
        // The angle stops one step short of the full turn, so the last rim point does not repeat
        // the first.
        const float a = float(i) / kCircleSegments * 2 * kPi;
        rim.push_back(centre + Vec2(std::cos(a), std::sin(a)) * radius);
    }
    drawPolygon(rim, color);
}

void DrawNode::drawSolidRect(Vec2 o, Vec2 d, Color4F color) {
    // `o` and `d` are opposite corners; the other two take one coordinate from each.
    drawPolygon({o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)}, color);
}

void DrawNode::drawPolygon(const std::vector<Vec2>& points, Color4F fill) {
    // Fewer than three points enclose no area. A shape that would take the node past the batch
    // limit is dropped whole, leaving the earlier shapes and their 16-bit indices intact.
    if (points.size() < 3 || local_.size() + points.size() > size_t(kMaxBatchVertices)) return;
    // A fan: fine for the convex shapes drawn here.
    const uint16_t base = uint16_t(local_.size());
    for (Vec2 p : points) local_.push_back(colored(p, fill));
    // Indices count from this shape's first vertex. Four points added at base 10 give the
    // triangles (10, 11, 12) and (10, 12, 13).
    for (uint16_t i = 1; i + 1 < uint16_t(points.size()); ++i)
        indices_.insert(indices_.end(), {base, uint16_t(base + i), uint16_t(base + i + 1)});
    ++shapes_;
}

void DrawNode::clear() {
    local_.clear();
    indices_.clear();
    shapes_ = 0;
}

void DrawNode::draw(Renderer& renderer, const Affine& t) {
    if (local_.empty()) return;
    // Works on a copy, so local_ keeps its local positions and plain colours. Changing it in place
    // would apply the transform and opacity again every frame.
    world_ = local_;
    const unsigned o = displayedOpacity_;
    for (Vertex& v : world_) {
        const Vec2 p = t.apply(Vec2(v.x, v.y));
        v.x = p.x, v.y = p.y;
        // Joins the vertex alpha with the node's opacity, then premultiplies: 128 with opacity 128
        // gives 64, and a red of 255 becomes 64.
        const unsigned a = v.a * o / 255;
        v.r = uint8_t(v.r * a / 255), v.g = uint8_t(v.g * a / 255), v.b = uint8_t(v.b * a / 255);
        v.a = uint8_t(a);
    }
    renderer.drawTriangles(nullptr, world_.data(), int(world_.size()), indices_.data(), int(indices_.size()), blend_);
}

// ---------------------------------------------------------------------------
// RenderTexture
// ---------------------------------------------------------------------------

RenderTexture* RenderTexture::create(int width, int height) {
    // Zero or negative sides are raised to 1, so the smallest request still asks for a one-pixel
    // target.
    Texture2D* t = Texture2D::createRenderTarget(std::max(1, width), std::max(1, height));
    if (!t) {
        logError("render texture: cannot make a %d x %d target", width, height);
        return nullptr;
    }
    auto* r = new RenderTexture();
    r->init();
    r->texture_ = t;
    // One design point per pixel, taken from the texture actually made. The begin calls pass the
    // same size as the view, so nodes drawn in keep that scale.
    r->setContentSize(Size(float(t->pixelWidth()), float(t->pixelHeight())));
    r->setAnchorPoint(Vec2(0.5f, 0.5f));
    r->sprite_ = Sprite::createWithTexture(t);
    // Render targets are stored bottom row first, so the sprite is flipped to show the picture
    // upright.
    r->sprite_->setFlippedY(true);
    r->sprite_->setPosition(r->getContentSize().width * 0.5f, r->getContentSize().height * 0.5f);
    r->addChild(r->sprite_);
    r->autorelease();
    return r;
}

void RenderTexture::beginWithClear(Color4F clear) {
    Renderer::shared().beginRenderTarget(texture_.get(), clear, getContentSize());
    inFrame_ = true;
}

void RenderTexture::begin() {
    // Keeps what the texture already holds, so drawing can build up over several begin and end
    // pairs.
    Renderer::shared().beginRenderTargetNoClear(texture_.get(), getContentSize());
    inFrame_ = true;
}

void RenderTexture::end() {
    // An end() without a begin is ignored, so the renderer never gets an unmatched
    // endRenderTarget() from here.
    if (!inFrame_) return;
    Renderer::shared().endRenderTarget();
    inFrame_ = false;
}

void RenderTexture::renderNode(Node* node, Color4F clear) {
    beginWithClear(clear);
    // The node is drawn as if it had no parent, but its own position and scale still count. With a
    // null node the call only clears the texture.
    if (node) node->visit(Renderer::shared(), Affine::identity());
    end();
}

void RenderTexture::clear(Color4F c) {
    beginWithClear(c);
    end();
}

bool RenderTexture::readPixels(std::vector<uint8_t>* rgba) const {
    if (!texture_->readBack()) return false;
    const int w = texture_->pixelWidth(), h = texture_->pixelHeight();
    const std::vector<uint8_t>& px = texture_->pixels();
    // Makes sure that every row copied below exists. On either failure `rgba` is left untouched.
    if (px.size() < size_t(w) * size_t(h) * 4) return false;
    rgba->resize(px.size());
    const size_t row = size_t(w) * 4;
    // Reverses the row order so that the result starts with the top row: with h = 4, stored row 0
    // goes to row 3 and row 3 to row 0.
    for (int y = 0; y < h; ++y)
        std::copy(px.begin() + long(size_t(y) * row), px.begin() + long(size_t(y + 1) * row),
                  rgba->begin() + long(size_t(h - 1 - y) * row));
    return true;
}

}  // namespace bf
