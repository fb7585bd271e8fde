// renderer_clip.cpp - the renderer's clip stacks: scissor rectangles (scroll
// views, layouts) and stencil clips (clipping nodes), both nestable push/pop
// operations. A render target starts unclipped and drops the clips pushed
// inside it when it ends; the picture it interrupted gets its own back.
#include <GLES2/gl2.h>

#include "engine/render/renderer.h"
#include "engine/render/renderer_internal.h"

namespace bf {

void Renderer::Impl::applyScissor() const {
    if (!gl) return;
    if (scissors.size() > scissorBase()) {
        const PixelRect& r = scissors.back();
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x, r.y, r.w, r.h);
        stats->stateChanges += 2;
    } else {
        glDisable(GL_SCISSOR_TEST);
        stats->stateChanges += 1;
    }
}

// Sets GL's stencil test and colour/depth writes from the top of the stack:
// marking a shape writes the level's bit and no colour; content passes
// where the bits of this level and every enclosing one (within the
// current target) are all set.
void Renderer::Impl::applyStencil() const {
    if (!gl) return;
    if (stencilClips.size() <= stencilBase()) {
        glStencilMask(0xFF);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        stats->stateChanges += 4;
        return;
    }
    const size_t level = stencilClips.size() - 1;
    const GLuint bit = 1u << level;
    glEnable(GL_STENCIL_TEST);
    stats->stateChanges += 6;  // the test and five of mask, function and operation
    if (stencilClips.back().markingShape) {
        glStencilMask(bit);
        glStencilFunc(GL_NEVER, GLint(bit), bit);
        glStencilOp(stencilClips.back().inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
    } else {
        const GLuint levels = (bit | (bit - 1)) & ~((1u << stencilBase()) - 1);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0);
        glStencilFunc(GL_EQUAL, GLint(levels), levels);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
}

void Renderer::pushScissor(const Rect& worldRect) {
    Impl& m = *impl_;
    flush();
    // Normalised device coordinates of the rectangle under the current
    // (orthographic) projection; pixels follow from the viewport.
    const float* p = m.projection().m;
    const float nx0 = p[0] * worldRect.minX() + p[12], nx1 = p[0] * worldRect.maxX() + p[12];
    const float ny0 = p[5] * worldRect.minY() + p[13], ny1 = p[5] * worldRect.maxY() + p[13];
    const Impl::PixelRect vp = m.viewportPixels();
    auto px = [](float n, int origin, int extent) { return int(std::lround(origin + (n + 1) * 0.5f * extent)); };
    Impl::Scissor r;
    r.x = px(std::min(nx0, nx1), vp.x, vp.w);
    r.y = px(std::min(ny0, ny1), vp.y, vp.h);
    r.w = px(std::max(nx0, nx1), vp.x, vp.w) - r.x;
    r.h = px(std::max(ny0, ny1), vp.y, vp.h) - r.y;
    if (m.scissors.size() > m.scissorBase()) {
        const Impl::PixelRect& o = m.scissors.back();
        const int x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
        r.x = std::max(r.x, o.x), r.y = std::max(r.y, o.y);
        r.w = x1 - r.x, r.h = y1 - r.y;
    }
    r.w = std::max(0, r.w), r.h = std::max(0, r.h);
    // Back to points, for the fill estimate and for leaving out what lies outside.
    auto point = [](int pixel, int origin, int extent, float scale, float offset) {
        return ((float(pixel - origin) / float(extent)) * 2.0f - 1.0f - offset) / scale;
    };
    const float wx0 = point(r.x, vp.x, vp.w, p[0], p[12]), wx1 = point(r.x + r.w, vp.x, vp.w, p[0], p[12]);
    const float wy0 = point(r.y, vp.y, vp.h, p[5], p[13]), wy1 = point(r.y + r.h, vp.y, vp.h, p[5], p[13]);
    r.world = Rect(std::min(wx0, wx1), std::min(wy0, wy1), std::fabs(wx1 - wx0), std::fabs(wy1 - wy0));
    r.projectionDepth = m.projections.size();
    m.scissors.push_back(r);
    m.applyScissor();
}

void Renderer::popScissor() {
    Impl& m = *impl_;
    if (m.scissors.size() <= m.scissorBase()) return;  // unbalanced: keep the enclosing picture's
    flush();
    m.scissors.pop_back();
    m.applyScissor();
}

bool Renderer::pushStencilClip(bool inverted) {
    Impl& m = *impl_;
    if (m.stencilClips.size() >= size_t(kMaxStencilClipDepth)) return false;
    flush();
    const GLuint bit = 1u << m.stencilClips.size();
    m.stencilClips.push_back({inverted, true});
    if (m.gl) {
        // The level's bit starts clear (set, for an inverted clip) everywhere;
        // the shape then sets it (clears it).
        glEnable(GL_STENCIL_TEST);
        glStencilMask(bit);
        glClearStencil(inverted ? 0xFF : 0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glClearStencil(0);
        m.stateSet(4);
    }
    m.applyStencil();
    return true;
}

void Renderer::beginStencilClipContent() {
    Impl& m = *impl_;
    if (m.stencilClips.size() <= m.stencilBase()) return;
    flush();
    m.stencilClips.back().markingShape = false;
    m.applyStencil();
}

void Renderer::popStencilClip() {
    Impl& m = *impl_;
    if (m.stencilClips.size() <= m.stencilBase()) return;  // unbalanced: keep the enclosing picture's
    flush();
    m.stencilClips.pop_back();
    m.applyStencil();
}

int Renderer::stencilClipDepth() const { return int(impl_->stencilClips.size()); }

}  // namespace bf
