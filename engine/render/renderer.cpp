// renderer.cpp - textures, shader programs and the batching quad renderer on
// OpenGL ES 2.0.
//
// Recording appends vertices and 16-bit indices to one CPU-side buffer while
// the texture, blend function and program stay the same (joinBatch, the one
// rule for quads and triangles alike); a change of any of them (or a clip, a
// render target, the depth test, a full buffer) flushes: the buffer goes into
// one dynamic VBO + IBO and one glDrawElements. The scissor and stencil clip
// stacks live here too, so no other file needs GL. Quads recorded under an
// occluder still to come are cut around it before they join the batch.
// Without GL (the null backend) the same bookkeeping runs and draw calls are
// counted, but no GL function is called.
#include "engine/render/renderer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_set>

#include "engine/core/design_size.h"
#include "engine/core/files.h"
#include "engine/core/log.h"

namespace bf {

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------

namespace {

// Colour of the framebuffer outside the viewport (the side bars).
constexpr float kBarRed = 0.05f, kBarGreen = 0.05f, kBarBlue = 0.06f;
// Depth range of the orthographic projection (page-turn grids lift vertices in z).
constexpr float kOrthoNear = -1024.0f, kOrthoFar = 1024.0f;
constexpr int kIndicesPerQuad = 6;
// Rectangles of one texture whose pixels are worked out and kept (Texture2D::region).
constexpr int kMaxKeptRegions = 64;
#ifdef __EMSCRIPTEN__
// WebGL 1: DEPTH_STENCIL renderbuffers on the DEPTH_STENCIL_ATTACHMENT point.
constexpr GLenum kWebGLDepthStencil = 0x84F9;
constexpr GLenum kWebGLDepthStencilAttachment = 0x821A;
#endif

const char* kPositionTextureColorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* kPositionTextureColorFragment = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

const char* kPositionColorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
}
)";

const char* kPositionColorFragment = R"(
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// Column-major orthographic projection of [0,w] x [0,h] onto clip space.
void Ortho(float w, float h, float* m) {
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = 2.0f / w;
    m[5] = 2.0f / h;
    m[10] = -2.0f / (kOrthoFar - kOrthoNear);
    m[12] = -1.0f;
    m[13] = -1.0f;
    m[14] = -(kOrthoFar + kOrthoNear) / (kOrthoFar - kOrthoNear);
    m[15] = 1.0f;
}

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

// ---------------------------------------------------------------------------
// Boxes and pieces of quads
// ---------------------------------------------------------------------------

namespace {

// Pieces one quad may be cut into around the occluders.
constexpr int kMaxQuadPieces = 32;

// An axis-aligned box in world points.
struct Box {
    float x0, y0, x1, y1;
};

Box BoundsOf(const Quad& q) {
    return {std::min(std::min(q.tl.x, q.bl.x), std::min(q.tr.x, q.br.x)),
            std::min(std::min(q.tl.y, q.bl.y), std::min(q.tr.y, q.br.y)),
            std::max(std::max(q.tl.x, q.bl.x), std::max(q.tr.x, q.br.x)),
            std::max(std::max(q.tl.y, q.bl.y), std::max(q.tr.y, q.br.y))};
}

bool Contains(const Box& outer, const Box& inner) {
    return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

// True when the boxes share some area (not just an edge).
bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// The parts of `piece` outside `hole` (which it overlaps): below and above
// it across the piece's width, then left and right of it between them.
int CutAround(const Box& piece, const Box& hole, Box* out) {
    int n = 0;
    const float y0 = std::max(piece.y0, hole.y0), y1 = std::min(piece.y1, hole.y1);
    if (hole.y0 > piece.y0) out[n++] = {piece.x0, piece.y0, piece.x1, y0};
    if (hole.y1 < piece.y1) out[n++] = {piece.x0, y1, piece.x1, piece.y1};
    if (hole.x0 > piece.x0) out[n++] = {piece.x0, y0, hole.x0, y1};
    if (hole.x1 < piece.x1) out[n++] = {hole.x1, y0, piece.x1, y1};
    return n;
}

// Area (points squared) of an indexed triangle mesh.
double MeshArea(const Vertex* verts, int vertexCount, const uint16_t* indices, int indexCount) {
    double area = 0;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const uint16_t ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount) continue;
        const Vertex &a = verts[ia], &b = verts[ib], &c = verts[ic];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
    return area;
}

// The corners of a quad that covers its bounding box exactly, in one
// colour, with texture coordinates that follow the position linearly: any
// piece of its box can be drawn as a quad of its own showing the same pixels.
struct QuadCorners {
    Box box;
    Vertex v00, v10, v01, v11;  // at (x0, y0), (x1, y0), (x0, y1), (x1, y1)

    Vertex at(float x, float y) const {
        const float sx = (x - box.x0) / (box.x1 - box.x0), sy = (y - box.y0) / (box.y1 - box.y0);
        Vertex v = v00;
        v.x = x;
        v.y = y;
        v.u = (1 - sy) * ((1 - sx) * v00.u + sx * v10.u) + sy * ((1 - sx) * v01.u + sx * v11.u);
        v.v = (1 - sy) * ((1 - sx) * v00.v + sx * v10.v) + sy * ((1 - sx) * v01.v + sx * v11.v);
        return v;
    }
    Quad piece(const Box& b) const {
        Quad q;
        q.bl = at(b.x0, b.y0);
        q.br = at(b.x1, b.y0);
        q.tl = at(b.x0, b.y1);
        q.tr = at(b.x1, b.y1);
        return q;
    }
};

bool SameColourAndDepth(const Vertex& a, const Vertex& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a && a.z == b.z;
}

bool UnturnedOfOneColour(const Quad& q, QuadCorners* out) {
    const Vertex* v[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (int i = 1; i < 4; ++i)
        if (!SameColourAndDepth(*v[0], *v[i])) return false;
    const Box box = BoundsOf(q);
    if (!(box.x1 > box.x0) || !(box.y1 > box.y0)) return false;
    const Vertex* corner[4] = {nullptr, nullptr, nullptr, nullptr};  // 00, 10, 01, 11
    for (const Vertex* p : v) {
        const bool left = p->x == box.x0, right = p->x == box.x1, bottom = p->y == box.y0, top = p->y == box.y1;
        if (!(left || right) || !(bottom || top)) return false;  // not at a corner: turned
        const int index = (right ? 1 : 0) + (top ? 2 : 0);
        if (corner[index]) return false;
        corner[index] = p;
    }
    // Opposite corners' texture coordinates add up alike when they are linear in the position.
    constexpr float kTolerance = 1e-5f;
    if (std::fabs(corner[0]->u + corner[3]->u - corner[1]->u - corner[2]->u) > kTolerance ||
        std::fabs(corner[0]->v + corner[3]->v - corner[1]->v - corner[2]->v) > kTolerance)
        return false;
    out->box = box;
    out->v00 = *corner[0];
    out->v10 = *corner[1];
    out->v01 = *corner[2];
    out->v11 = *corner[3];
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Renderer state
// ---------------------------------------------------------------------------

struct Renderer::Impl {
    bool gl = false;
    unsigned generation = 0;  // bumped by every setGLAvailable(true)
    bool buffersReady = false;
    GLuint vbo = 0, ibo = 0;

    // Live GL objects, so a context change can forget their names.
    std::unordered_set<Texture2D*> textures;
    std::unordered_set<ShaderProgram*> programs;

    // The open batch.
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    Texture2D* batchTexture = nullptr;  // retained while the batch is open
    ShaderProgram* batchProgram = nullptr;
    BlendFunc batchBlend;

    // What GL has bound now; invalid after custom work.
    bool stateKnown = false;
    GLuint boundTexture = 0;
    ShaderProgram* boundProgram = nullptr;
    bool blendEnabled = false;
    BlendFunc boundBlend;

    struct Projection {
        float m[16];
        bool hasArea;
        Rect area;
        float pixelsPerSquarePoint;  // for the fill estimate
        float pixelsPerPointX, pixelsPerPointY;
    };
    std::vector<Projection> projections;

    // Clip stacks. A render target starts unclipped: the entries below its
    // base belong to the picture it interrupts.
    struct PixelRect {
        int x, y, w, h;
    };
    std::vector<PixelRect> scissors;
    struct StencilClip {
        bool inverted;
        bool markingShape;  // true until beginStencilClipContent
    };
    std::vector<StencilClip> stencilClips;  // level i owns stencil bit i

    struct Target {
        RefPtr<Texture2D> texture;
        GLint previousFramebuffer = 0;
        GLint previousViewport[4] = {0, 0, 0, 0};
        size_t scissorBase = 0, stencilBase = 0;
    };
    std::vector<Target> targets;

    // The frame's occluders (addOccluder): the whole pixels each will cover,
    // as world points; `pending` until the owner's turn has come.
    struct Occluder {
        Box box;
        const void* owner;
        bool pending;
    };
    Occluder occluders[kMaxOccluders];
    int occluderCount = 0, pendingOccluders = 0;
    // True when what is recorded now is drawn into the screen under the
    // frame's own projection, before some occluder's turn.
    bool occluding() const {
        return pendingOccluders > 0 && targets.empty() && projections.size() == 1 && !depthTest &&
            (stencilClips.empty() || !stencilClips.back().markingShape);
    }

    int fbWidth = 0, fbHeight = 0;
    Rect viewport;
    bool depthTest = false;
    // While a veil is taken in (beginFrame's dimmerOpacity): what colours
    // drawn into the screen are multiplied by, of 255; 255 when none is.
    unsigned dimScale = kNoDim;
    static constexpr unsigned kNoDim = 255;

    // True when vertices recorded now must be darkened: a veil is being
    // taken in, the screen (not a render target) is drawn into, and the
    // blend's result grows with the source colour as it does with the
    // destination's. A source factor of the destination colour (a multiply)
    // already scales with it, so its source stays as it is.
    bool dims(BlendFunc blend) const {
        return dimScale != kNoDim && targets.empty() && blend.src != BlendFactor::DstColor;
    }
    void dim(Vertex* v, size_t count) const {
        for (size_t i = 0; i < count; ++i) {
            v[i].r = uint8_t((v[i].r * dimScale + 127) / 255);
            v[i].g = uint8_t((v[i].g * dimScale + 127) / 255);
            v[i].b = uint8_t((v[i].b * dimScale + 127) / 255);
        }
    }

    void setBatchTexture(Texture2D* t) {
        if (t == batchTexture) return;
        if (t) t->retain();
        if (batchTexture) batchTexture->release();
        batchTexture = t;
    }
    void ensureBuffers() {
        if (buffersReady) return;
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        buffersReady = true;
    }
    void bindTexture(Texture2D* t) {
        if (t && t->generation_ != generation) t->upload();
        const GLuint name = t ? t->name_ : 0;
        if (stateKnown && name == boundTexture) return;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, name);
        boundTexture = name;
    }
    void applyBlend(BlendFunc b) {
        const bool on = b != BlendFunc::disabled();
        if (!stateKnown || on != blendEnabled) {
            if (on)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            // Switching blending on or off says nothing about the function
            // GL holds: make the next enabled draw set it.
            if (!stateKnown || !on) boundBlend = {BlendFactor::Zero, BlendFactor::Zero};
            blendEnabled = on;
        }
        if (on && (!stateKnown || b != boundBlend)) {
            glBlendFunc(GLenum(b.src), GLenum(b.dst));
            boundBlend = b;
        }
    }
    const Projection& projection() const { return projections.back(); }
    // What a frame or a render target starts by clearing: the colour, and
    // the depth only while the depth test is on (switching it on clears it
    // too). The stencil is never cleared here: each stencil clip clears its
    // own bit when it is pushed, and nothing else reads the stencil.
    GLbitfield clearBits() const { return GL_COLOR_BUFFER_BIT | (depthTest ? GL_DEPTH_BUFFER_BIT : 0); }

    size_t scissorBase() const { return targets.empty() ? 0 : targets.back().scissorBase; }
    size_t stencilBase() const { return targets.empty() ? 0 : targets.back().stencilBase; }
    // The viewport in pixels of what is drawn into now (screen or target).
    PixelRect viewportPixels() const {
        if (!targets.empty()) return {0, 0, targets.back().texture->width_, targets.back().texture->height_};
        return {int(viewport.origin.x), int(viewport.origin.y), int(viewport.size.width), int(viewport.size.height)};
    }
    // Sets GL's scissor test from the top of the stack.
    void applyScissor() const {
        if (!gl) return;
        if (scissors.size() > scissorBase()) {
            const PixelRect& r = scissors.back();
            glEnable(GL_SCISSOR_TEST);
            glScissor(r.x, r.y, r.w, r.h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    // Sets GL's stencil test and colour/depth writes from the top of the stack:
    // marking a shape writes the level's bit and no colour; content passes
    // where the bits of this level and every enclosing one (within the
    // current target) are all set.
    void applyStencil() const {
        if (!gl) return;
        if (stencilClips.size() <= stencilBase()) {
            glStencilMask(0xFF);
            glDisable(GL_STENCIL_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            return;
        }
        const size_t level = stencilClips.size() - 1;
        const GLuint bit = 1u << level;
        glEnable(GL_STENCIL_TEST);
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
    // An orthographic projection of w x h points onto pixelW x pixelH pixels.
    void pushOrtho(float w, float h, float pixelW, float pixelH) {
        Projection p;
        Ortho(w, h, p.m);
        p.hasArea = true;
        p.area = Rect(0, 0, w, h);
        p.pixelsPerPointX = pixelW / w;
        p.pixelsPerPointY = pixelH / h;
        p.pixelsPerSquarePoint = p.pixelsPerPointX * p.pixelsPerPointY;
        projections.push_back(p);
    }
};

Renderer& Renderer::shared() {
    // Never destroyed: textures released during static destruction still ask it.
    static Renderer* renderer = new Renderer();
    return *renderer;
}

Renderer::Renderer() : impl_(new Impl) { impl_->pushOrtho(kDesignWidth, kDesignHeight, kDesignWidth, kDesignHeight); }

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

void Renderer::beginFrame(int fbWidth, int fbHeight, const Rect& viewportPixels, Size designSize, Color4F clear,
                          uint8_t dimmerOpacity) {
    Impl& m = *impl_;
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
// Recording and flushing
// ---------------------------------------------------------------------------

namespace {

// True when a premultiplied draw of these vertices would equal an unblended one.
bool FullyOpaque(const Vertex* v, int count) {
    for (int i = 0; i < count; ++i)
        if (v[i].a != 255) return false;
    return true;
}

bool BoxOutside(const Box& b, const Rect& area) {
    return b.x1 <= area.minX() || b.x0 >= area.maxX() || b.y1 <= area.minY() || b.y0 >= area.maxY();
}

// Area (points squared) of the polygon a, b, c, d, in that order.
float PolygonArea(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    const float twice =
        (a.x * b.y - b.x * a.y) + (b.x * c.y - c.x * b.y) + (c.x * d.y - d.x * c.y) + (d.x * a.y - a.x * d.y);
    return std::fabs(twice) * 0.5f;
}

// The share of the bounding box [minX, maxX] x [minY, maxY] inside `area`.
float ShareInside(float minX, float maxX, float minY, float maxY, const Rect& area) {
    const float w = maxX - minX, h = maxY - minY;
    if (w <= 0 || h <= 0) return 0;
    const float iw = std::min(maxX, area.maxX()) - std::max(minX, area.minX());
    const float ih = std::min(maxY, area.maxY()) - std::max(minY, area.minY());
    if (iw <= 0 || ih <= 0) return 0;
    return (iw * ih) / (w * h);
}

ShaderProgram* DefaultProgram(Texture2D* texture) {
    return texture ? ShaderProgram::positionTextureColor() : ShaderProgram::positionColor();
}

// Opaque pixels drawn with the default blend look the same unblended, and
// unblended fills are far cheaper on a software rasteriser.
BlendFunc EffectiveBlend(Texture2D* texture, ShaderProgram* program, BlendFunc blend, const Vertex* v, int count) {
    if (!program && blend == BlendFunc::premultiplied() && (!texture || texture->isOpaque()) && FullyOpaque(v, count))
        return BlendFunc::disabled();
    return blend;
}

}  // namespace

void Renderer::addOccluder(const Rect& worldRect, const void* owner) {
    Impl& m = *impl_;
    if (!owner || m.occluderCount >= kMaxOccluders || m.projections.empty()) return;
    // Only the pixels whose centres lie inside count; pixel k of a row spans
    // [k, k + 1) from the viewport's edge. A centre on the edge may be left
    // to a neighbour by the rasteriser, so it does not count.
    // What lies outside the view covers nothing.
    const Impl::Projection& frame = m.projections.front();
    auto firstInside = [](float edge, float perPoint) { return std::floor(edge * perPoint - 0.5f) + 1; };
    auto endInside = [](float edge, float perPoint) { return std::ceil(edge * perPoint - 0.5f); };
    const float px0 = firstInside(std::max(worldRect.minX(), frame.area.minX()), frame.pixelsPerPointX);
    const float px1 = endInside(std::min(worldRect.maxX(), frame.area.maxX()), frame.pixelsPerPointX);
    const float py0 = firstInside(std::max(worldRect.minY(), frame.area.minY()), frame.pixelsPerPointY);
    const float py1 = endInside(std::min(worldRect.maxY(), frame.area.maxY()), frame.pixelsPerPointY);
    if (!(px1 > px0) || !(py1 > py0)) return;
    Impl::Occluder& o = m.occluders[m.occluderCount++];
    o.box = {px0 / frame.pixelsPerPointX, py0 / frame.pixelsPerPointY, px1 / frame.pixelsPerPointX,
             py1 / frame.pixelsPerPointY};
    o.owner = owner;
    o.pending = true;
    ++m.pendingOccluders;
    ++current_.occluders;
}

void Renderer::passOccluder(const void* owner) {
    Impl& m = *impl_;
    for (int i = 0; i < m.occluderCount; ++i) {
        Impl::Occluder& o = m.occluders[i];
        if (o.owner != owner || !o.pending) continue;
        o.pending = false;
        --m.pendingOccluders;
    }
}

bool Renderer::occludersPending() const { return impl_->pendingOccluders > 0; }

void Renderer::countFill(double points, BlendFunc blend) {
    const double pixels = points * double(impl_->projection().pixelsPerSquarePoint);
    current_.pixels += pixels;
    if (blend != BlendFunc::disabled()) current_.blendedPixels += pixels;
}

// The batch-break rule. Both recording paths come here, so a quad and a
// triangle mesh with the same state share a draw call and any difference
// starts a new one: texture, program, blend function, or no room left for
// 16-bit indices. Uniforms are part of the program's state: setting one on
// the batch's program draws the batch first (ShaderProgram::uniform). Both
// paths record indexed triangles, so the primitive never differs.
void Renderer::joinBatch(Texture2D* texture, ShaderProgram* program, BlendFunc blend, int vertexCount) {
    Impl& m = *impl_;
    const bool sameBatch = !m.indices.empty() && m.batchTexture == texture && m.batchProgram == program &&
        m.batchBlend == blend && m.vertices.size() + size_t(vertexCount) <= size_t(kMaxBatchVertices);
    if (sameBatch) return;
    flush();
    m.setBatchTexture(texture);
    m.batchProgram = program;
    m.batchBlend = blend;
}

// Opaque pieces draw unblended (EffectiveBlend), except when the batch being
// recorded blends the same texture with the blend asked for: blending fully
// opaque pixels gives the same pixels, and joining it saves a draw call.
BlendFunc Renderer::blendFor(Texture2D* texture, ShaderProgram* batchProgram, ShaderProgram* program, BlendFunc blend,
                             const Vertex* v, int count) const {
    const Impl& m = *impl_;
    const BlendFunc effective = EffectiveBlend(texture, program, blend, v, count);
    const bool joinsBlendedBatch = effective != blend && !m.indices.empty() && m.batchTexture == texture &&
        m.batchProgram == batchProgram && m.batchBlend == blend;
    return joinsBlendedBatch ? blend : effective;
}

void Renderer::drawQuads(Texture2D* texture, const Quad* quads, int count, BlendFunc blend, ShaderProgram* program) {
    Impl& m = *impl_;
    if (count <= 0) return;
    ShaderProgram* p = program ? program : DefaultProgram(texture);
    const bool occluding = m.occluding();
    for (int i = 0; i < count; ++i) {
        if (occluding)
            recordUnoccluded(texture, p, program, blend, quads[i]);
        else
            recordQuad(texture, p, program, blend, quads[i]);
    }
}

void Renderer::recordQuad(Texture2D* texture, ShaderProgram* batchProgram, ShaderProgram* program, BlendFunc blend,
                          const Quad& q) {
    Impl& m = *impl_;
    const Impl::Projection& proj = m.projection();
    const Box box = BoundsOf(q);
    if (proj.hasArea && BoxOutside(box, proj.area)) return;
    const BlendFunc b = blendFor(texture, batchProgram, program, blend, &q.tl, 4);
    joinBatch(texture, batchProgram, b, 4);
    const float share = proj.hasArea ? ShareInside(box.x0, box.x1, box.y0, box.y1, proj.area) : 1;
    countFill(double(PolygonArea(q.bl, q.br, q.tr, q.tl) * share), b);
    const uint16_t base = uint16_t(m.vertices.size());
    // Vertex order in the buffer: bl, br, tl, tr.
    m.vertices.push_back(q.bl);
    m.vertices.push_back(q.br);
    m.vertices.push_back(q.tl);
    m.vertices.push_back(q.tr);
    if (m.dims(b)) m.dim(&m.vertices[base], 4);
    const uint16_t idx[kIndicesPerQuad] = {
        base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)};
    m.indices.insert(m.indices.end(), idx, idx + kIndicesPerQuad);
    current_.quads += 1;
    current_.vertices += 4;
}

// A quad inside a pending occluder is left out. An unturned quad of one
// colour is cut around them: the pieces below and above each occluder run
// the quad's whole width, those beside it fill the rows between, and each
// piece shows the part of the picture it covers.
void Renderer::recordUnoccluded(Texture2D* texture, ShaderProgram* batchProgram, ShaderProgram* program,
                                BlendFunc blend, const Quad& q) {
    Impl& m = *impl_;
    const Box whole = BoundsOf(q);
    const double pixelsPerSquarePoint = double(m.projection().pixelsPerSquarePoint);
    for (int i = 0; i < m.occluderCount; ++i) {
        const Impl::Occluder& o = m.occluders[i];
        if (o.pending && Contains(o.box, whole)) {
            current_.occludedPixels += double(PolygonArea(q.bl, q.br, q.tr, q.tl)) * pixelsPerSquarePoint;
            return;
        }
    }
    // A sharp (nearest) texture is not cut: a pixel centre on the edge of two
    // texels may take either, and a piece could choose otherwise than the whole.
    QuadCorners corners;
    if ((texture && !texture->linearFilter()) || !UnturnedOfOneColour(q, &corners)) {
        recordQuad(texture, batchProgram, program, blend, q);
        return;
    }
    Box pieces[kMaxQuadPieces];
    int count = 1;
    pieces[0] = whole;
    for (int i = 0; i < m.occluderCount; ++i) {
        const Impl::Occluder& o = m.occluders[i];
        if (!o.pending) continue;
        const Box& hole = o.box;
        for (int k = 0; k < count;) {
            Box around[4];
            const int made = Overlap(pieces[k], hole) ? CutAround(pieces[k], hole, around) : -1;
            if (made < 0 || count - 1 + made > kMaxQuadPieces) {
                ++k;  // untouched, or no room left for its pieces: drawn whole
                continue;
            }
            // The piece goes; what is left of it lies outside this hole.
            pieces[k] = pieces[--count];
            for (int j = 0; j < made; ++j) pieces[count++] = around[j];
        }
    }
    double kept = 0;
    for (int k = 0; k < count; ++k) {
        recordQuad(texture, batchProgram, program, blend, corners.piece(pieces[k]));
        kept += double(pieces[k].x1 - pieces[k].x0) * double(pieces[k].y1 - pieces[k].y0);
    }
    const double wholeArea = double(whole.x1 - whole.x0) * double(whole.y1 - whole.y0);
    current_.occludedPixels += std::max(0.0, wholeArea - kept) * pixelsPerSquarePoint;
}

void Renderer::drawTriangles(Texture2D* texture, const Vertex* verts, int vertexCount, const uint16_t* indices,
                             int indexCount, BlendFunc blend, ShaderProgram* program) {
    Impl& m = *impl_;
    if (vertexCount <= 0 || indexCount <= 0 || vertexCount > kMaxBatchVertices) return;
    if (m.occluding()) {
        Box bounds{verts[0].x, verts[0].y, verts[0].x, verts[0].y};
        for (int i = 1; i < vertexCount; ++i) {
            bounds.x0 = std::min(bounds.x0, verts[i].x), bounds.x1 = std::max(bounds.x1, verts[i].x);
            bounds.y0 = std::min(bounds.y0, verts[i].y), bounds.y1 = std::max(bounds.y1, verts[i].y);
        }
        for (int i = 0; i < m.occluderCount; ++i) {
            const Impl::Occluder& o = m.occluders[i];
            if (!o.pending || !Contains(o.box, bounds)) continue;
            current_.occludedPixels +=
                MeshArea(verts, vertexCount, indices, indexCount) * double(m.projection().pixelsPerSquarePoint);
            return;
        }
    }
    ShaderProgram* p = program ? program : DefaultProgram(texture);
    const BlendFunc drawn = blendFor(texture, p, program, blend, verts, vertexCount);
    joinBatch(texture, p, drawn, vertexCount);
    const uint16_t base = uint16_t(m.vertices.size());
    m.vertices.insert(m.vertices.end(), verts, verts + vertexCount);
    if (m.dims(drawn)) m.dim(&m.vertices[base], size_t(vertexCount));
    double area = 0;
    for (int i = 0; i < indexCount; ++i) {
        const uint16_t ix = indices[i] < vertexCount ? indices[i] : 0;  // a bad index must not read past the mesh
        m.indices.push_back(uint16_t(base + ix));
        if (i % 3 == 2) {
            const Vertex& a = verts[m.indices[m.indices.size() - 3] - base];
            const Vertex& b = verts[m.indices[m.indices.size() - 2] - base];
            const Vertex& c = verts[ix];
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
        }
    }
    current_.vertices += vertexCount;
    const Impl::Projection& proj = m.projection();
    if (proj.hasArea) {
        float minX = verts[0].x, maxX = verts[0].x, minY = verts[0].y, maxY = verts[0].y;
        for (int i = 1; i < vertexCount; ++i) {
            minX = std::min(minX, verts[i].x), maxX = std::max(maxX, verts[i].x);
            minY = std::min(minY, verts[i].y), maxY = std::max(maxY, verts[i].y);
        }
        area *= ShareInside(minX, maxX, minY, maxY, proj.area);
    }
    countFill(area, drawn);
}

void Renderer::flush() {
    Impl& m = *impl_;
    if (m.indices.empty()) return;
    ++current_.drawCalls;
    if (m.gl) {
        m.ensureBuffers();
        ShaderProgram* p = m.batchProgram;
        p->use(m.projection().m);
        m.boundProgram = p;
        m.bindTexture(m.batchTexture);
        m.applyBlend(m.batchBlend);
        m.stateKnown = true;

        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
                     GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint16_t)), m.indices.data(),
                     GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(ShaderProgram::kAttribPosition);
        glEnableVertexAttribArray(ShaderProgram::kAttribColor);
        glEnableVertexAttribArray(ShaderProgram::kAttribTexCoord);
        glVertexAttribPointer(ShaderProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(ShaderProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, r)));
        glVertexAttribPointer(ShaderProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, u)));
        glDrawElements(GL_TRIANGLES, GLsizei(m.indices.size()), GL_UNSIGNED_SHORT, nullptr);
        if (m.dims(m.batchBlend) && m.batchBlend.dst == BlendFactor::One) capDimmedBatch();
    }
    m.vertices.clear();
    m.indices.clear();
    m.setBatchTexture(nullptr);
    m.batchProgram = nullptr;
}

// A blend that adds to what is there (a destination factor of one) can run
// past white, and white under a veil is the veil's grey, not more: under a
// veil taken in, the colours the batch just drew are held to the darkened
// white by a minimum blend over the batch's bounds.
void Renderer::capDimmedBatch() {
    Impl& m = *impl_;
    float minX = m.vertices[0].x, maxX = minX, minY = m.vertices[0].y, maxY = minY;
    for (const Vertex& v : m.vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    Vertex cap;
    cap.r = cap.g = cap.b = uint8_t(m.dimScale);
    cap.a = 255;
    Vertex quad[4] = {cap, cap, cap, cap};
    quad[0].x = minX, quad[0].y = minY, quad[1].x = maxX, quad[1].y = minY;
    quad[2].x = minX, quad[2].y = maxY, quad[3].x = maxX, quad[3].y = maxY;
    const uint16_t indices[kIndicesPerQuad] = {0, 1, 2, 2, 1, 3};
    ShaderProgram* p = ShaderProgram::positionColor();
    p->use(m.projection().m);
    m.boundProgram = p;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(quad)), quad, GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(indices)), indices, GL_DYNAMIC_DRAW);
    glEnable(GL_BLEND);
    glBlendEquation(GL_MIN_EXT);
    glDrawElements(GL_TRIANGLES, kIndicesPerQuad, GL_UNSIGNED_SHORT, nullptr);
    glBlendEquation(GL_FUNC_ADD);
    m.applyBlend(m.batchBlend);
    ++current_.drawCalls;
    countFill(double(maxX - minX) * double(maxY - minY), m.batchBlend);
}

void Renderer::finish() {
    flush();
    if (impl_->gl) glFinish();
}

// ---------------------------------------------------------------------------
// Clipping
// ---------------------------------------------------------------------------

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
    Impl::PixelRect r;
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
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

bool Renderer::depthTest() const { return impl_->depthTest; }

void Renderer::clearDepth() {
    flush();
    if (!impl_->gl) return;
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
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
        if (clear) {
            glDepthMask(GL_TRUE);
            glStencilMask(0xFF);
            glClearColor(clear->r, clear->g, clear->b, clear->a);
            glClearDepthf(1.0f);
            glClear(m.clearBits());
        }
    }
    m.targets.push_back(std::move(t));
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
    }
    // Back to the clips of the picture the target interrupted.
    m.applyScissor();
    m.applyStencil();
}

// ---------------------------------------------------------------------------
// Texture2D
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// ShaderProgram
// ---------------------------------------------------------------------------

struct ShaderProgram::Uniform {
    enum Kind { Int, Float, Vec2, Vec2Array, Vec4 } kind = Int;
    std::string name;
    int i = 0;
    std::vector<float> f;
    GLint location = -1;
    bool located = false;  // location looked up in the current build
};

namespace {

// Compiles one shader stage; 0 and the compiler's log on failure.
GLuint CompileStage(GLenum type, const std::string& source, std::string* log) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        std::string text(size_t(std::max(length, 1)), '\0');
        glGetShaderInfoLog(s, GLsizei(text.size()), nullptr, &text[0]);
        if (log) *log = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + text.c_str();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    Renderer::Impl& m = *Renderer::shared().impl_;
    m.programs.erase(this);
    if (m.boundProgram == this) m.boundProgram = nullptr;
    if (m.gl && program_ && generation_ == m.generation) glDeleteProgram(program_);
    for (Uniform* u : uniforms_) delete u;
}

bool ShaderProgram::build(std::string* log) {
    Renderer::Impl& m = *Renderer::shared().impl_;
    if (!m.gl) return false;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource_, log);
    if (!vs) return false;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource_, log);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindAttribLocation(p, kAttribPosition, "a_position");
    glBindAttribLocation(p, kAttribColor, "a_color");
    glBindAttribLocation(p, kAttribTexCoord, "a_texCoord");
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
        std::string text(size_t(std::max(length, 1)), '\0');
        glGetProgramInfoLog(p, GLsizei(text.size()), nullptr, &text[0]);
        if (log) *log = std::string("link: ") + text.c_str();
        glDeleteProgram(p);
        return false;
    }
    program_ = p;
    generation_ = m.generation;
    mvpLocation_ = glGetUniformLocation(p, "u_mvp");
    textureLocation_ = glGetUniformLocation(p, "u_texture");
    for (Uniform* u : uniforms_) u->located = false;
    return true;
}

ShaderProgram* ShaderProgram::createFromSource(const std::string& vertex, const std::string& fragment,
                                               std::string* log) {
    auto* p = new ShaderProgram();
    p->vertexSource_ = vertex;
    p->fragmentSource_ = fragment;
    if (Renderer::shared().hasGL()) {
        std::string text;
        if (!p->build(&text)) {
            logError("shader: cannot build program: %s", text.c_str());
            if (log) *log = text;
            delete p;
            return nullptr;
        }
    }
    Renderer::shared().impl_->programs.insert(p);
    p->autorelease();
    return p;
}

ShaderProgram* ShaderProgram::createFromFiles(const std::string& vertexFile, const std::string& fragmentFile,
                                              std::string* log) {
    std::string vs, fs;
    if (!files::readFile(vertexFile, &vs)) {
        logError("shader: cannot read \"%s\"", vertexFile.c_str());
        if (log) *log = "cannot read " + vertexFile;
        return nullptr;
    }
    if (!files::readFile(fragmentFile, &fs)) {
        logError("shader: cannot read \"%s\"", fragmentFile.c_str());
        if (log) *log = "cannot read " + fragmentFile;
        return nullptr;
    }
    std::string text;
    ShaderProgram* p = createFromSource(vs, fs, &text);
    if (!p) {
        logError("shader: \"%s\" / \"%s\" failed", vertexFile.c_str(), fragmentFile.c_str());
        if (log) *log = text;
    }
    return p;
}

ShaderProgram* ShaderProgram::positionTextureColor() {
    static ShaderProgram* program = [] {
        ShaderProgram* p = createFromSource(kPositionTextureColorVertex, kPositionTextureColorFragment, nullptr);
        p->retain();  // kept for the whole run
        return p;
    }();
    return program;
}

ShaderProgram* ShaderProgram::positionColor() {
    static ShaderProgram* program = [] {
        ShaderProgram* p = createFromSource(kPositionColorVertex, kPositionColorFragment, nullptr);
        p->retain();
        return p;
    }();
    return program;
}

ShaderProgram::Uniform* ShaderProgram::uniform(const std::string& name) {
    // A change must not reach quads recorded before it.
    Renderer::Impl& m = *Renderer::shared().impl_;
    if (m.batchProgram == this) Renderer::shared().flush();
    for (Uniform* u : uniforms_)
        if (u->name == name) return u;
    auto* u = new Uniform();
    u->name = name;
    uniforms_.push_back(u);
    return u;
}

void ShaderProgram::setUniformInt(const std::string& name, int v) {
    Uniform* u = uniform(name);
    u->kind = Uniform::Int;
    u->i = v;
}

void ShaderProgram::setUniformFloat(const std::string& name, float v) {
    Uniform* u = uniform(name);
    u->kind = Uniform::Float;
    u->f = {v};
}

void ShaderProgram::setUniformVec2(const std::string& name, Vec2 v) {
    Uniform* u = uniform(name);
    u->kind = Uniform::Vec2;
    u->f = {v.x, v.y};
}

void ShaderProgram::setUniformVec2Array(const std::string& name, const std::vector<Vec2>& v) {
    Uniform* u = uniform(name);
    u->kind = Uniform::Vec2Array;
    u->f.clear();
    for (Vec2 p : v) {
        u->f.push_back(p.x);
        u->f.push_back(p.y);
    }
}

void ShaderProgram::setUniformVec4(const std::string& name, Color4F v) {
    Uniform* u = uniform(name);
    u->kind = Uniform::Vec4;
    u->f = {v.r, v.g, v.b, v.a};
}

void ShaderProgram::use(const float* mvp4x4) {
    Renderer::Impl& m = *Renderer::shared().impl_;
    if (!m.gl) return;
    if (generation_ != m.generation || !program_) {
        std::string log;
        if (!build(&log)) {
            logError("shader: cannot rebuild program: %s", log.c_str());
            return;
        }
    }
    glUseProgram(program_);
    if (mvpLocation_ >= 0 && mvp4x4) glUniformMatrix4fv(mvpLocation_, 1, GL_FALSE, mvp4x4);
    if (textureLocation_ >= 0) glUniform1i(textureLocation_, 0);
    for (Uniform* u : uniforms_) {
        if (!u->located) {
            // Array uniforms are looked up by their first element's name too.
            u->location = glGetUniformLocation(program_, u->name.c_str());
            if (u->location < 0 && u->kind == Uniform::Vec2Array)
                u->location = glGetUniformLocation(program_, (u->name + "[0]").c_str());
            u->located = true;
        }
        if (u->location < 0) continue;
        switch (u->kind) {
            case Uniform::Int:
                glUniform1i(u->location, u->i);
                break;
            case Uniform::Float:
                glUniform1f(u->location, u->f[0]);
                break;
            case Uniform::Vec2:
                glUniform2f(u->location, u->f[0], u->f[1]);
                break;
            case Uniform::Vec2Array:
                if (!u->f.empty()) glUniform2fv(u->location, GLsizei(u->f.size() / 2), u->f.data());
                break;
            case Uniform::Vec4:
                glUniform4f(u->location, u->f[0], u->f[1], u->f[2], u->f[3]);
                break;
        }
    }
}

}  // namespace bf
