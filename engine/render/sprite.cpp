// sprite.cpp - Sprite: texture rectangle, flips and the one quad it draws.
#include "engine/render/sprite.h"

#include <utility>

#include "engine/render/sprite_frame.h"
#include "engine/render/texture_cache.h"

namespace bf {

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

namespace {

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

void Sprite::draw(Renderer& renderer, const Affine& transform) {
    if (displayedOpacity_ == 0) return;  // invisible: skip the fill entirely
    Quad q;
    if (!buildQuad(transform, &q)) return;
    renderer.drawQuads(texture_.get(), &q, 1, blend_, program_.get());
}

}  // namespace bf
