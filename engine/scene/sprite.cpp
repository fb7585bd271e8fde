// sprite.cpp - Sprite: texture rectangle, flips, the one quad it draws and
// what its picture's pixels say about it (transparent margins left out,
// opaque rectangle for occlusion).
#include "engine/scene/sprite.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite_frame.h"

namespace bf {

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

namespace {

// Pictures smaller than this (texture pixels) are drawn whole and never
// occlude: looking into their pixels would cost more than it saves.
constexpr float kMinExaminedPixels = 64 * 64;
// How far in from the edge of a picture's opaque rectangle a filtered
// sample takes in none of the pixels beyond it (texture pixels).
constexpr float kFilterReach = 0.5f;

// True when a fully transparent source leaves what is drawn on unchanged.
bool ClearSourceKeepsDestination(BlendFunc b) {
    return b.dst == BlendFactor::One || b.dst == BlendFactor::OneMinusSrcAlpha ||
        b.dst == BlendFactor::OneMinusSrcColor;
}

// The usual create pattern: init, or delete and give nullptr; else autorelease.
template <class Init>
Sprite* Finish(Sprite* s, Init&& init) {
    if (!init(s)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

}  // namespace

Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    return Finish(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& file) {
    // A missing picture still gives a (blank) sprite: the cache has logged it.
    return Finish(new Sprite(), [&](Sprite* s) {
        s->initWithFile(file);
        return true;
    });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    const Rect r = texture ? Rect(0, 0, float(texture->pixelWidth()), float(texture->pixelHeight())) : Rect();
    return createWithTexture(texture, r);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rectInPixels) {
    return Finish(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rectInPixels); });
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    if (!init()) return false;
    imageName_ = file;
    if (usePackedFrame(file)) return true;
    Texture2D* t = TextureCache::shared().addImage(file);
    if (!t) return false;
    texture_ = t;
    setTextureRect(Rect(0, 0, float(t->pixelWidth()), float(t->pixelHeight())));
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rectInPixels) {
    if (!init()) return false;
    texture_ = texture;
    if (texture) imageName_ = texture->path();
    setTextureRect(rectInPixels);
    return true;
}

// ---------------------------------------------------------------------------
// Texture and rectangle
// ---------------------------------------------------------------------------

// A picture packed with others into one texture shows as its frame there.
bool Sprite::usePackedFrame(const std::string& file) {
    SpriteFrame* frame = SpriteFrameCache::shared().packedFrame(file);
    if (!frame) return false;
    texture_ = frame->getTexture();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize(), frame->getOffset());
    return true;
}

void Sprite::setTexture(const std::string& file) {
    imageName_ = file;
    if (usePackedFrame(file)) return;
    Texture2D* t = TextureCache::shared().addImage(file);
    texture_ = t;
    setTextureRect(t ? Rect(0, 0, float(t->pixelWidth()), float(t->pixelHeight())) : Rect());
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == texture_.get()) return;
    texture_ = texture;
    if (texture && !texture->path().empty()) imageName_ = texture->path();
    if (texture && (rect_.size.width <= 0 || rect_.size.height <= 0))
        setTextureRect(Rect(0, 0, float(texture->pixelWidth()), float(texture->pixelHeight())));
}

Vertex QuadPoint(const Quad& q, float s, float t) {
    auto lerp = [](float a, float b, float f) { return a + (b - a) * f; };
    Vertex v = q.bl;
    const float bx = lerp(q.bl.x, q.br.x, s), by = lerp(q.bl.y, q.br.y, s);
    const float tx = lerp(q.tl.x, q.tr.x, s), ty = lerp(q.tl.y, q.tr.y, s);
    const float bu = lerp(q.bl.u, q.br.u, s), bv = lerp(q.bl.v, q.br.v, s);
    const float tu = lerp(q.tl.u, q.tr.u, s), tv = lerp(q.tl.v, q.tr.v, s);
    v.x = lerp(bx, tx, t), v.y = lerp(by, ty, t), v.z = 0;
    v.u = lerp(bu, tu, t), v.v = lerp(bv, tv, t);
    return v;
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size, Vec2::zero()); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize, Vec2 offset) {
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    setContentSize(untrimmedSize);
}

void Sprite::setFlippedX(bool on) { flippedX_ = on; }
void Sprite::setFlippedY(bool on) { flippedY_ = on; }

void Sprite::setShaderProgram(ShaderProgram* program) { program_ = program; }

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

bool Sprite::buildQuad(const Affine& t, Quad* q) const {
    const float w = rect_.size.width, h = rect_.size.height;
    if (w <= 0 || h <= 0) return false;
    // Where the (possibly trimmed) picture sits inside the content box; a
    // flip mirrors the whole picture, so the trimmed part moves across too.
    const float x0 = (size_.width - w) * 0.5f + (flippedX_ ? -offset_.x : offset_.x);
    const float y0 = (size_.height - h) * 0.5f + (flippedY_ ? -offset_.y : offset_.y);
    const float x1 = x0 + w, y1 = y0 + h;
    auto place = [&](Vertex& v, float x, float y) {
        const Vec2 p = t.apply(Vec2(x, y));
        v.x = p.x;
        v.y = p.y;
        v.z = 0;
    };
    place(q->bl, x0, y0);
    place(q->br, x1, y0);
    place(q->tl, x0, y1);
    place(q->tr, x1, y1);

    // Premultiplied vertex colour from the displayed colour and opacity.
    const unsigned a = displayedOpacity_;
    Vertex c;
    c.a = uint8_t(a);
    c.r = uint8_t((displayedColor_.r * a + 127) / 255);
    c.g = uint8_t((displayedColor_.g * a + 127) / 255);
    c.b = uint8_t((displayedColor_.b * a + 127) / 255);
    for (Vertex* v : {&q->bl, &q->br, &q->tl, &q->tr}) {
        v->r = c.r;
        v->g = c.g;
        v->b = c.b;
        v->a = c.a;
    }

    if (!texture_) return true;
    // Texture coordinates: v = 0 is the first row of the texture (the top of
    // a picture; the bottom of a render target, hence their flipped sprites).
    const float tw = float(texture_->pixelWidth()), th = float(texture_->pixelHeight());
    if (!rotated_) {
        float left = rect_.minX() / tw, right = rect_.maxX() / tw;
        float top = rect_.minY() / th, bottom = rect_.maxY() / th;
        if (flippedX_) std::swap(left, right);
        if (flippedY_) std::swap(top, bottom);
        q->tl.u = left, q->tl.v = top;
        q->bl.u = left, q->bl.v = bottom;
        q->tr.u = right, q->tr.v = top;
        q->br.u = right, q->br.v = bottom;
    } else {
        // Stored turned 90° clockwise: the picture's top runs down the right
        // edge of the stored block, which is h wide and w tall.
        float left = rect_.minX() / tw, right = (rect_.minX() + h) / tw;
        float top = rect_.minY() / th, bottom = (rect_.minY() + w) / th;
        if (flippedX_) std::swap(top, bottom);
        if (flippedY_) std::swap(left, right);
        q->bl.u = left, q->bl.v = top;
        q->br.u = left, q->br.v = bottom;
        q->tl.u = right, q->tl.v = top;
        q->tr.u = right, q->tr.v = bottom;
    }
    return true;
}

const Sprite::PictureParts& Sprite::parts() const {
    PictureParts& p = parts_;
    const Texture2D* t = texture_.get();
    if (p.texture == t && (!t || p.pixelsVersion == t->pixelsVersion()) && p.rect.origin == rect_.origin &&
        p.rect.size == rect_.size && p.rotated == rotated_ && p.flippedX == flippedX_ && p.flippedY == flippedY_)
        return p;
    p = PictureParts();
    p.texture = t;
    p.pixelsVersion = t ? t->pixelsVersion() : 0;
    p.rect = rect_;
    p.rotated = rotated_;
    p.flippedX = flippedX_;
    p.flippedY = flippedY_;
    if (!t || rotated_) return p;  // frames stored turned are drawn whole and never occlude
    if (t->isOpaque()) {
        p.hasCore = true;
        p.coreS1 = p.coreT1 = 1;
        return p;
    }
    if (rect_.size.width * rect_.size.height < kMinExaminedPixels) return p;

    // Texture columns and rows (from the top) as shares of the picture's box.
    auto shareS = [&](float column) {
        const float s = (column - rect_.minX()) / rect_.size.width;
        return flippedX_ ? 1 - s : s;
    };
    auto shareT = [&](float row) {
        const float t = 1 - (row - rect_.minY()) / rect_.size.height;
        return flippedY_ ? 1 - t : t;
    };
    auto shares = [&](float c0, float r0, float c1, float r1, float* s0, float* t0, float* s1, float* t1) {
        *s0 = std::min(shareS(c0), shareS(c1)), *s1 = std::max(shareS(c0), shareS(c1));
        *t0 = std::min(shareT(r0), shareT(r1)), *t1 = std::max(shareT(r0), shareT(r1));
    };

    // The visible pixels with one more around them: beyond that, a filtered
    // sample takes in only transparent pixels.
    const Rect visible = t->visibleBounds(rect_);
    if (visible.size.width <= 0 || visible.size.height <= 0) {
        p.trimmed = true;
        p.s0 = p.s1 = p.t0 = p.t1 = 0;  // nothing shows
    } else {
        const float c0 = std::max(rect_.minX(), visible.minX() - 1), c1 = std::min(rect_.maxX(), visible.maxX() + 1);
        const float r0 = std::max(rect_.minY(), visible.minY() - 1), r1 = std::min(rect_.maxY(), visible.maxY() + 1);
        if (c0 > rect_.minX() || c1 < rect_.maxX() || r0 > rect_.minY() || r1 < rect_.maxY()) {
            p.trimmed = true;
            shares(c0, r0, c1, r1, &p.s0, &p.t0, &p.s1, &p.t1);
        }
    }

    // The opaque rectangle, in from its edges that have other pixels of the
    // texture beyond them (at the texture's own edge, sampling stops).
    const Rect core = t->opaqueCore(rect_);
    const float w = float(t->pixelWidth()), h = float(t->pixelHeight());
    const float c0 = core.minX() + (core.minX() > 0 ? kFilterReach : 0);
    const float c1 = core.maxX() - (core.maxX() < w ? kFilterReach : 0);
    const float r0 = core.minY() + (core.minY() > 0 ? kFilterReach : 0);
    const float r1 = core.maxY() - (core.maxY() < h ? kFilterReach : 0);
    if (core.size.width > 0 && core.size.height > 0 && c1 > c0 && r1 > r0) {
        p.hasCore = true;
        shares(c0, r0, c1, r1, &p.coreS0, &p.coreT0, &p.coreS1, &p.coreT1);
    }
    return p;
}

void Sprite::draw(Renderer& renderer, const Affine& transform) {
    if (displayedOpacity_ == 0) return;  // invisible: skip the fill entirely
    Quad q;
    if (!buildQuad(transform, &q)) return;
    const PictureParts& p = parts();
    // Sharp (nearest) pictures are drawn whole: a pixel centre on the edge
    // of two texels may take either, and another quad could choose otherwise.
    if (p.trimmed && !program_ && ClearSourceKeepsDestination(blend_) && texture_->linearFilter()) {
        if (p.s1 <= p.s0 || p.t1 <= p.t0) return;  // not one pixel shows
        const Quad whole = q;
        q.bl = QuadPoint(whole, p.s0, p.t0);
        q.br = QuadPoint(whole, p.s1, p.t0);
        q.tl = QuadPoint(whole, p.s0, p.t1);
        q.tr = QuadPoint(whole, p.s1, p.t1);
    }
    renderer.drawQuads(texture_.get(), &q, 1, blend_, program_.get());
}

bool Sprite::opaqueArea(const Affine& transform, Rect* worldRect) const {
    if (displayedOpacity_ != 255 || program_) return false;
    if (blend_ != BlendFunc::premultiplied() && blend_ != BlendFunc::disabled()) return false;
    if (transform.b != 0 || transform.c != 0) return false;  // turned: not a rectangle of the screen
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
    if (texture_) {
        const PictureParts& p = parts();
        if (!p.hasCore) return false;
        s0 = p.coreS0, t0 = p.coreT0, s1 = p.coreS1, t1 = p.coreT1;
    }
    Quad q;
    if (!buildQuad(transform, &q)) return false;
    const Vertex a = QuadPoint(q, s0, t0), b = QuadPoint(q, s1, t1);
    *worldRect = Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    return true;
}

}  // namespace bf
