// texture.cpp - Texture2D: RGBA8 pictures on the GPU and render targets.
//
// A texture keeps its straight-alpha pixels (for hit tests, stencils, the
// opaque and visible parts of its pictures, and a new GL context, where it
// uploads them again on first use) and uploads them premultiplied. Its GL
// names belong to the renderer's current context generation.
#include <GLES2/gl2.h>

#include "engine/render/renderer.h"
#include "engine/render/renderer_internal.h"

namespace bf {

namespace {

// Rectangles of one texture whose pixels are worked out and kept (Texture2D::region).
constexpr int kMaxKeptRegions = 64;

// Straight-alpha RGBA8 to premultiplied, in place.
void Premultiply(uint8_t* p, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        p[0] = uint8_t((p[0] * a + 127) / 255);
        p[1] = uint8_t((p[1] * a + 127) / 255);
        p[2] = uint8_t((p[2] * a + 127) / 255);
    }
}

// Premultiplied RGBA8 back to straight alpha, in place.
void Unpremultiply(uint8_t* p, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255 || a == 0) continue;
        p[0] = uint8_t(std::min(255u, (p[0] * 255u + a / 2) / a));
        p[1] = uint8_t(std::min(255u, (p[1] * 255u + a / 2) / a));
        p[2] = uint8_t(std::min(255u, (p[2] * 255u + a / 2) / a));
    }
}

// Versions of textures' pixels, counted across all textures.
unsigned NextPixelsVersion() {
    static unsigned last = 0;
    return ++last;
}

bool AllOpaque(const uint8_t* p, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i)
        if (p[i * 4 + 3] != 255) return false;
    return true;
}

}  // namespace

Texture2D::Texture2D() : pixelsVersion_(NextPixelsVersion()) { Renderer::shared().impl_->textures.insert(this); }

Texture2D::~Texture2D() {
    Renderer::Impl& m = *Renderer::shared().impl_;
    m.textures.erase(this);
    if (m.gl && generation_ == m.generation) {
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
        if (name_) glDeleteTextures(1, &name_);
        if (m.boundTexture == name_) m.stateKnown = false;
    }
}

Texture2D* Texture2D::createWithPixels(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return nullptr;
    auto* t = new Texture2D();
    t->width_ = width;
    t->height_ = height;
    const size_t count = size_t(width) * size_t(height);
    t->pixels_.assign(rgba, rgba + count * 4);
    t->opaque_ = AllOpaque(rgba, count);
    if (Renderer::shared().hasGL()) t->upload();
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* t = new Texture2D();
    t->width_ = width;
    t->height_ = height;
    t->renderTarget_ = true;
    if (Renderer::shared().hasGL()) t->upload();
    t->autorelease();
    return t;
}

void Texture2D::upload() {
    Renderer::Impl& m = *Renderer::shared().impl_;
    if (!m.gl) return;
    if (generation_ != m.generation) {  // names of an old context are gone with it
        name_ = framebuffer_ = depthStencil_ = 0;
    }
    if (!name_) glGenTextures(1, &name_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    m.boundTexture = name_;
    const GLint filter = linear_ ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!pixels_.empty() && !renderTarget_) {
        std::vector<uint8_t> premultiplied(pixels_);
        Premultiply(premultiplied.data(), size_t(width_) * size_t(height_));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, premultiplied.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    m.stateSet(7);  // unit, binding, four parameters, unpack alignment
    ++m.stats->textureUploads;
    generation_ = m.generation;
}

void Texture2D::setLinearFilter(bool linear) {
    if (linear == linear_) return;
    linear_ = linear;
    Renderer::Impl& m = *Renderer::shared().impl_;
    if (!m.gl || !name_ || generation_ != m.generation) return;  // applied on the next upload
    Renderer::shared().flush();  // quads already recorded keep the filter they were recorded with
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    m.boundTexture = name_;
    const GLint filter = linear_ ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    m.stateSet(4);
}

void Texture2D::updateRows(int firstRow, int rowCount, const uint8_t* rgba) {
    if (!rgba || firstRow < 0 || rowCount <= 0 || firstRow + rowCount > height_ || renderTarget_) return;
    const size_t row = size_t(width_) * 4;
    if (pixels_.size() != row * size_t(height_)) pixels_.assign(row * size_t(height_), 0);
    std::memcpy(pixels_.data() + size_t(firstRow) * row, rgba, row * size_t(rowCount));
    pixelsChanged();
    Renderer::Impl& m = *Renderer::shared().impl_;
    if (!m.gl || !name_ || generation_ != m.generation) return;  // uploaded whole on first use
    Renderer::shared().flush();
    std::vector<uint8_t> premultiplied(rgba, rgba + row * size_t(rowCount));
    Premultiply(premultiplied.data(), size_t(width_) * size_t(rowCount));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    m.boundTexture = name_;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width_, rowCount, GL_RGBA, GL_UNSIGNED_BYTE, premultiplied.data());
    m.stateSet(3);
    ++m.stats->textureUploads;
}

void Texture2D::pixelsChanged() {
    opaque_ = AllOpaque(pixels_.data(), size_t(width_) * size_t(height_));
    regions_.clear();
    pixelsVersion_ = NextPixelsVersion();
}

namespace {

// The largest rectangle of pixels in [x0, x1) x [y0, y1) whose alpha is 255
// (rows of `heights` pixels above each column, kept for each row in turn:
// the largest rectangle under that histogram ends on the row).
Rect LargestOpaqueRect(const std::vector<uint8_t>& rgba, int width, int x0, int y0, int x1, int y1) {
    const int w = x1 - x0;
    // Kept from call to call: pictures looked into while frames run allocate nothing.
    static std::vector<int> heights, stack;
    heights.assign(size_t(w) + 1, 0);  // the last stays 0 and empties the stack
    long best = 0;
    Rect found;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = &rgba[(size_t(y) * size_t(width) + size_t(x0)) * 4 + 3];
        for (int x = 0; x < w; ++x) heights[size_t(x)] = row[size_t(x) * 4] == 255 ? heights[size_t(x)] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= w; ++x) {
            while (!stack.empty() && heights[size_t(stack.back())] >= heights[size_t(x)]) {
                const int h = heights[size_t(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long area = long(h) * long(x - left);
                if (area > best) {
                    best = area;
                    found = Rect(float(x0 + left), float(y - h + 1), float(x - left), float(h));
                }
            }
            stack.push_back(x);
        }
    }
    return found;
}

// The smallest rectangle in [x0, x1) x [y0, y1) holding every pixel with an alpha above 0.
Rect VisibleRect(const std::vector<uint8_t>& rgba, int width, int x0, int y0, int x1, int y1) {
    int minX = x1, maxX = x0 - 1, minY = y1, maxY = y0 - 1;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = &rgba[(size_t(y) * size_t(width)) * 4 + 3];
        for (int x = x0; x < x1; ++x) {
            if (row[size_t(x) * 4] == 0) continue;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    if (maxX < minX) return Rect();
    return Rect(float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1));
}

}  // namespace

const Texture2D::Region& Texture2D::region(const Rect& pixelRect) const {
    for (const Region& r : regions_)
        if (r.rect.origin == pixelRect.origin && r.rect.size == pixelRect.size) return r;
    Region r;
    r.rect = pixelRect;
    r.visible = pixelRect;  // unknown: all of it may be drawn on, none is known opaque
    const int x0 = int(pixelRect.minX()), y0 = int(pixelRect.minY());
    const int x1 = int(pixelRect.maxX()), y1 = int(pixelRect.maxY());
    const bool whole = float(x0) == pixelRect.minX() && float(y0) == pixelRect.minY() &&
        float(x1) == pixelRect.maxX() && float(y1) == pixelRect.maxY();
    const bool kept = pixels_.size() == size_t(width_) * size_t(height_) * 4 && !pixels_.empty();
    if (whole && kept && x0 >= 0 && y0 >= 0 && x1 <= width_ && y1 <= height_ && x1 > x0 && y1 > y0) {
        if (opaque_) {
            r.core = pixelRect;
        } else {
            r.visible = VisibleRect(pixels_, width_, x0, y0, x1, y1);
            r.core = LargestOpaqueRect(pixels_, width_, x0, y0, x1, y1);
        }
    }
    // A picture shown by ever other rectangles (a bar that grows) forgets its oldest ones.
    if (regions_.size() >= size_t(kMaxKeptRegions)) regions_.erase(regions_.begin());
    regions_.push_back(r);
    return regions_.back();
}

Rect Texture2D::visibleBounds(const Rect& pixelRect) const { return region(pixelRect).visible; }

Rect Texture2D::opaqueCore(const Rect& pixelRect) const { return region(pixelRect).core; }

bool Texture2D::readBack() {
    Renderer& r = Renderer::shared();
    Renderer::Impl& m = *r.impl_;
    if (!m.gl) return false;
    r.flush();
    if (generation_ != m.generation) upload();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fb = framebuffer_;
    const bool temporary = fb == 0;
    if (temporary) {
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, 0);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        std::vector<uint8_t> out(size_t(width_) * size_t(height_) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        Unpremultiply(out.data(), size_t(width_) * size_t(height_));
        pixels_.swap(out);
        pixelsChanged();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (temporary) glDeleteFramebuffers(1, &fb);
    return ok;
}

}  // namespace bf
