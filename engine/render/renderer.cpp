// renderer.cpp - the renderer's frames on OpenGL ES 2.0: the shared
// instance and its GL context, beginning and ending a frame (clears, the
// viewport, the veil taken in), reading the frame back, the projection
// stack, the depth test and render targets.
//
// The rest of the renderer lives beside it: renderer_batch.cpp records and
// draws batches, renderer_clip.cpp keeps the clip stacks,
// renderer_occlusion.cpp leaves out what occluders will cover, texture.cpp
// and shader_program.cpp hold the GL objects. Without GL (the null backend)
// the same bookkeeping runs and draw calls are counted, but no GL function
// is called.
#include "engine/render/renderer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/core/design_size.h"
#include "engine/core/log.h"
#include "engine/render/renderer_internal.h"

namespace bf {

namespace {

// Colour of the framebuffer outside the viewport (the side bars).
constexpr float kBarRed = 0.05f, kBarGreen = 0.05f, kBarBlue = 0.06f;
#ifdef __EMSCRIPTEN__
// WebGL 1: DEPTH_STENCIL renderbuffers on the DEPTH_STENCIL_ATTACHMENT point.
constexpr GLenum kWebGLDepthStencil = 0x84F9;
constexpr GLenum kWebGLDepthStencilAttachment = 0x821A;
#endif

}  // namespace

Renderer& Renderer::shared() {
    // Never destroyed: textures released during static destruction still ask it.
    static Renderer* renderer = new Renderer();
    return *renderer;
}

Renderer::Renderer() : impl_(new Impl) {
    impl_->stats = &current_;
    impl_->pushOrtho(kDesignWidth, kDesignHeight, kDesignWidth, kDesignHeight);
}

bool Renderer::hasGL() const { return impl_->gl; }

void Renderer::setGLAvailable(bool available) {
    Impl& m = *impl_;
    m.vertices.clear();
    m.indices.clear();
    m.setBatchTexture(nullptr);
    m.batchProgram = nullptr;
    m.targets.clear();
    m.scissors.clear();
    m.stencilClips.clear();
    m.stateKnown = false;
    m.boundProgram = nullptr;
    m.gl = available;
    // The previous context's names mean nothing in the next one.
    ++m.generation;
    m.buffersReady = false;
    m.vbo = m.ibo = 0;
    for (Texture2D* t : m.textures) {
        t->name_ = t->framebuffer_ = t->depthStencil_ = 0;
        t->generation_ = 0;
    }
    for (ShaderProgram* p : m.programs) {
        p->program_ = 0;
        p->generation_ = 0;
    }
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------

void Renderer::captureNextFrame(FrameCapture* capture) {
    impl_->captureNext = capture;
    if (!capture) impl_->capture = nullptr;
}

void Renderer::Impl::captureDraw(Texture2D* texture, BlendFunc blend, bool minimum, const std::vector<Vertex>& verts,
                                 const std::vector<uint16_t>& idx) {
    FrameCapture::Command c;
    c.target = captureTarget();
    c.texture = texture;
    c.blend = blend;
    c.minimum = minimum;
    if (scissors.size() > scissorBase()) {
        const PixelRect& r = scissors.back();
        c.scissor = true;
        c.scissorX = r.x, c.scissorY = r.y, c.scissorW = r.w, c.scissorH = r.h;
    }
    c.stencilShape = stencilClips.size() > stencilBase() && stencilClips.back().markingShape;
    // Through the projection and the viewport to pixels.
    const float* p = projection().m;
    const PixelRect vp = viewportPixels();
    c.vertices = verts;
    for (Vertex& v : c.vertices) {
        const float x = p[0] * v.x + p[4] * v.y + p[8] * v.z + p[12];
        const float y = p[1] * v.x + p[5] * v.y + p[9] * v.z + p[13];
        const float w = p[3] * v.x + p[7] * v.y + p[11] * v.z + p[15];
        const float k = w != 0 ? 1.0f / w : 1.0f;
        v.x = float(vp.x) + (x * k + 1) * 0.5f * float(vp.w);
        v.y = float(vp.y) + (y * k + 1) * 0.5f * float(vp.h);
        v.z = 0;
    }
    c.indices = idx;
    capture->commands.push_back(std::move(c));
}

void Renderer::beginFrame(int fbWidth, int fbHeight, const Rect& viewportPixels, Size designSize, Color4F clear,
                          uint8_t dimmerOpacity) {
    Impl& m = *impl_;
    m.capture = m.captureNext;
    m.captureNext = nullptr;
    if (m.capture) {
        *m.capture = FrameCapture();
        m.capture->width = fbWidth;
        m.capture->height = fbHeight;
    }
    current_ = RenderStats();
    m.dimScale = Impl::kNoDim - dimmerOpacity;
    if (dimmerOpacity > 0) {
        const float keep = float(m.dimScale) / 255.0f;
        clear = Color4F(clear.r * keep, clear.g * keep, clear.b * keep, clear.a);
        current_.dimmersTakenIn = 1;
    }
    m.fbWidth = fbWidth;
    m.fbHeight = fbHeight;
    m.viewport = viewportPixels;
    m.occluderCount = m.pendingOccluders = 0;
    m.targets.clear();
    m.scissors.clear();  // what an unbalanced push of the last frame left
    m.stencilClips.clear();
    m.projections.clear();
    m.pushOrtho(designSize.width > 0 ? designSize.width : 1, designSize.height > 0 ? designSize.height : 1,
                viewportPixels.size.width, viewportPixels.size.height);
    current_.screenPixels = double(viewportPixels.size.width) * double(viewportPixels.size.height);
    if (!m.gl) return;

    m.ensureBuffers();
    m.stateKnown = false;
    m.vertexLayoutKnown = false;
    const GLint vx = GLint(viewportPixels.origin.x), vy = GLint(viewportPixels.origin.y);
    const GLsizei vw = GLsizei(viewportPixels.size.width), vh = GLsizei(viewportPixels.size.height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    const bool fullView = vx == 0 && vy == 0 && vw == fbWidth && vh == fbHeight;
    if (!fullView) {
        glViewport(0, 0, fbWidth, fbHeight);
        glClearColor(kBarRed, kBarGreen, kBarBlue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
    }
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClearDepthf(1.0f);
    glClear(m.clearBits());
    m.captureClear(clear);
    glDisable(GL_SCISSOR_TEST);
    glViewport(vx, vy, vw, vh);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    if (m.depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // The frame's own start: framebuffer, masks, clear values, viewport, tests.
    m.stateSet(fullView ? 13 : 17);
}

void Renderer::endDimming() {
    if (impl_->dimScale == Impl::kNoDim) return;
    flush();  // a batch is darkened whole or not at all
    impl_->dimScale = Impl::kNoDim;
}

bool Renderer::dimming() const { return impl_->dimScale != Impl::kNoDim; }

void Renderer::endFrame() {
    endDimming();
    flush();
    while (!impl_->targets.empty()) endRenderTarget();  // an unbalanced begin
    // Hand the frame to the driver now. Offscreen frames are never
    // presented, and a software driver then queues every frame's commands
    // (over a gigabyte after a minute) instead of drawing them.
    if (impl_->gl) glFlush();
    impl_->capture = nullptr;
    last_ = current_;
}

bool Renderer::readPixels(std::vector<uint8_t>* rgba, int* width, int* height) {
    Impl& m = *impl_;
    if (!m.gl || m.fbWidth <= 0 || m.fbHeight <= 0) return false;
    flush();
    const int w = m.fbWidth, h = m.fbHeight;
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> raw(row * size_t(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba->resize(raw.size());
    for (int y = 0; y < h; ++y)  // GL gives the bottom row first
        std::memcpy(rgba->data() + size_t(y) * row, raw.data() + size_t(h - 1 - y) * row, row);
    *width = w;
    *height = h;
    return true;
}

// ---------------------------------------------------------------------------
// Projection, depth, render targets
// ---------------------------------------------------------------------------

void Renderer::pushProjection(const float* mvp4x4) {
    flush();
    Impl::Projection p;
    std::memcpy(p.m, mvp4x4, sizeof(p.m));
    p.hasArea = false;  // an arbitrary matrix: no culling
    p.pixelsPerSquarePoint = impl_->projection().pixelsPerSquarePoint;
    p.pixelsPerPointX = impl_->projection().pixelsPerPointX;
    p.pixelsPerPointY = impl_->projection().pixelsPerPointY;
    impl_->projections.push_back(p);
}

void Renderer::popProjection() {
    flush();
    if (impl_->projections.size() > 1) impl_->projections.pop_back();
}

const float* Renderer::projection() const { return impl_->projection().m; }

bool Renderer::visibleArea(Rect* area) const {
    const Impl::Projection& p = impl_->projection();
    if (p.hasArea && area) *area = p.area;
    return p.hasArea;
}

void Renderer::setDepthTest(bool on) {
    flush();
    impl_->depthTest = on;
    if (!impl_->gl) return;
    if (on) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        impl_->stateSet(3);
    } else {
        glDisable(GL_DEPTH_TEST);
        impl_->stateSet();
    }
}

bool Renderer::depthTest() const { return impl_->depthTest; }

void Renderer::clearDepth() {
    flush();
    if (!impl_->gl) return;
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    impl_->stateSet(2);
}

void Renderer::beginRenderTarget(Texture2D* target, Color4F clear, Size projectionSize) {
    beginTarget(target, &clear, projectionSize);
}

void Renderer::beginRenderTargetNoClear(Texture2D* target, Size projectionSize) {
    beginTarget(target, nullptr, projectionSize);
}

void Renderer::beginTarget(Texture2D* target, const Color4F* clear, Size projectionSize) {
    Impl& m = *impl_;
    if (!target) return;
    flush();
    Impl::Target t;
    t.texture = target;
    t.scissorBase = m.scissors.size();
    t.stencilBase = m.stencilClips.size();
    if (projectionSize.width <= 0 || projectionSize.height <= 0) projectionSize = target->contentSize();
    m.pushOrtho(projectionSize.width, projectionSize.height, float(target->width_), float(target->height_));
    if (m.gl) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &t.previousFramebuffer);
        glGetIntegerv(GL_VIEWPORT, t.previousViewport);
        if (target->generation_ != m.generation) target->upload();
        if (!target->framebuffer_) {
            GLuint fb = 0, rb = 0;
            glGenFramebuffers(1, &fb);
            glGenRenderbuffers(1, &rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            glBindFramebuffer(GL_FRAMEBUFFER, fb);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->name_, 0);
#ifdef __EMSCRIPTEN__
            // WebGL 1 has its own combined depth-stencil format and attachment.
            glRenderbufferStorage(GL_RENDERBUFFER, kWebGLDepthStencil, target->width_, target->height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, kWebGLDepthStencilAttachment, GL_RENDERBUFFER, rb);
#else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, target->width_, target->height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
#endif
            const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            if (status != GL_FRAMEBUFFER_COMPLETE)
                logError("renderer: render target %dx%d is incomplete (status 0x%x)", target->width_, target->height_,
                         unsigned(status));
            target->framebuffer_ = fb;
            target->depthStencil_ = rb;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer_);
        glViewport(0, 0, target->width_, target->height_);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        m.stateSet(clear ? 8 : 4);
        if (clear) {
            glDepthMask(GL_TRUE);
            glStencilMask(0xFF);
            glClearColor(clear->r, clear->g, clear->b, clear->a);
            glClearDepthf(1.0f);
            glClear(m.clearBits());
        }
    }
    m.targets.push_back(std::move(t));
    if (clear) m.captureClear(*clear);
}

void Renderer::endRenderTarget() {
    Impl& m = *impl_;
    if (m.targets.empty()) return;
    flush();
    Impl::Target t = std::move(m.targets.back());
    m.targets.pop_back();
    if (m.projections.size() > 1) m.projections.pop_back();
    // Clips pushed inside the target and left open end with it.
    m.scissors.resize(t.scissorBase);
    m.stencilClips.resize(t.stencilBase);
    if (m.gl) {
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(t.previousFramebuffer));
        glViewport(t.previousViewport[0], t.previousViewport[1], t.previousViewport[2], t.previousViewport[3]);
        m.stateSet(2);
    }
    // Back to the clips of the picture the target interrupted.
    m.applyScissor();
    m.applyStencil();
}

bool Renderer::renderTargetDrawnArea(Rect* area) const {
    const Impl& m = *impl_;
    if (m.targets.empty() || !m.targets.back().drawn) return false;
    const Box& b = m.targets.back().drawnBox;
    if (area) *area = Rect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    return true;
}

}  // namespace bf
