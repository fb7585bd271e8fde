// renderer_internal.h - the renderer's state, shared by the files of the
// render module that implement it (renderer.cpp: frames, projections and
// render targets; renderer_batch.cpp: recording and drawing batches;
// renderer_clip.cpp: the scissor and stencil stacks; renderer_occlusion.cpp:
// occluders; texture.cpp and shader_program.cpp: the GL objects). Nothing
// outside engine/render/ includes it: the public face is renderer.h.
#pragma once

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engine/render/renderer.h"

namespace bf {

// Depth range of the orthographic projection (page-turn grids lift vertices in z).
constexpr float kOrthoNear = -1024.0f, kOrthoFar = 1024.0f;
constexpr int kIndicesPerQuad = 6;

// Column-major orthographic projection of [0,w] x [0,h] onto clip space.
inline void Ortho(float w, float h, float* m) {
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = 2.0f / w;
    m[5] = 2.0f / h;
    m[10] = -2.0f / (kOrthoFar - kOrthoNear);
    m[12] = -1.0f;
    m[13] = -1.0f;
    m[14] = -(kOrthoFar + kOrthoNear) / (kOrthoFar - kOrthoNear);
    m[15] = 1.0f;
}

// An axis-aligned box in world points.
struct Box {
    float x0, y0, x1, y1;
};

inline Box BoundsOf(const Quad& q) {
    return {std::min(std::min(q.tl.x, q.bl.x), std::min(q.tr.x, q.br.x)),
            std::min(std::min(q.tl.y, q.bl.y), std::min(q.tr.y, q.br.y)),
            std::max(std::max(q.tl.x, q.bl.x), std::max(q.tr.x, q.br.x)),
            std::max(std::max(q.tl.y, q.bl.y), std::max(q.tr.y, q.br.y))};
}

inline Box BoundsOf(const Vertex* verts, int count) {
    Box b{verts[0].x, verts[0].y, verts[0].x, verts[0].y};
    for (int i = 1; i < count; ++i) {
        b.x0 = std::min(b.x0, verts[i].x), b.x1 = std::max(b.x1, verts[i].x);
        b.y0 = std::min(b.y0, verts[i].y), b.y1 = std::max(b.y1, verts[i].y);
    }
    return b;
}

// Area (points squared) of the polygon a, b, c, d, in that order.
inline float PolygonArea(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    const float twice =
        (a.x * b.y - b.x * a.y) + (b.x * c.y - c.x * b.y) + (c.x * d.y - d.x * c.y) + (d.x * a.y - a.x * d.y);
    return std::fabs(twice) * 0.5f;
}

struct Renderer::Impl {
    RenderStats* stats = nullptr;  // the renderer's counters of the frame being drawn
    // Counts `calls` GL calls that set state.
    void stateSet(int calls = 1) { stats->stateChanges += calls; }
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
    // True while every vertex of the batch is opaque white (untinted).
    bool batchWhite = true;
    void noteColours(const Vertex* v, size_t count) {
        for (size_t i = 0; i < count && batchWhite; ++i) batchWhite = (v[i].r & v[i].g & v[i].b & v[i].a) == 255;
    }

    // What GL has bound now; invalid after custom work.
    bool stateKnown = false;
    bool vertexLayoutKnown = false;  // the buffers bound and the attributes pointing into them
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
    struct Scissor : PixelRect {
        // The same pixels in points of the projection it was pushed under,
        // and how deep the projection stack was then.
        Rect world;
        size_t projectionDepth = 0;
    };
    std::vector<Scissor> scissors;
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
        // The bounds of everything recorded into the target so far (points of
        // its projection); `drawn` is false until something was.
        bool drawn = false;
        Box drawnBox{0, 0, 0, 0};
    };
    std::vector<Target> targets;
    // Adds `box` to what the innermost open target has had drawn into it.
    void noteDrawn(const Box& box) {
        if (targets.empty()) return;
        Target& t = targets.back();
        if (!t.drawn) {
            t.drawn = true;
            t.drawnBox = box;
            return;
        }
        t.drawnBox = {std::min(t.drawnBox.x0, box.x0), std::min(t.drawnBox.y0, box.y0), std::max(t.drawnBox.x1, box.x1),
                      std::max(t.drawnBox.y1, box.y1)};
    }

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
    // True when `box` lies wholly inside an occluder whose turn is still to come.
    bool insidePendingOccluder(const Box& box) const;

    // The frame being captured (captureNextFrame), and the one asked for next.
    FrameCapture* capture = nullptr;
    FrameCapture* captureNext = nullptr;
    // The capture's index of the target drawn into now (-1: the screen).
    int captureTarget() {
        if (targets.empty()) return -1;
        Texture2D* t = targets.back().texture.get();
        for (size_t i = 0; i < capture->targets.size(); ++i)
            if (capture->targets[i].get() == t) return int(i);
        capture->targets.emplace_back(t);
        return int(capture->targets.size()) - 1;
    }
    void captureClear(Color4F colour) {
        if (!capture) return;
        FrameCapture::Command c;
        c.kind = FrameCapture::Command::Clear;
        c.target = captureTarget();
        c.clear = colour;
        capture->commands.push_back(std::move(c));
    }
    // Records the draw of `vertices` (points of the current projection).
    void captureDraw(Texture2D* texture, BlendFunc blend, bool minimum, const std::vector<Vertex>& vertices,
                     const std::vector<uint16_t>& indices);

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
        stateSet(2);
        boundTexture = name;
    }
    void applyBlend(BlendFunc b) {
        const bool on = b != BlendFunc::disabled();
        if (!stateKnown || on != blendEnabled) {
            if (on)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            stateSet();
            // Switching blending on or off says nothing about the function
            // GL holds: make the next enabled draw set it.
            if (!stateKnown || !on) boundBlend = {BlendFactor::Zero, BlendFactor::Zero};
            blendEnabled = on;
        }
        if (on && (!stateKnown || b != boundBlend)) {
            glBlendFunc(GLenum(b.src), GLenum(b.dst));
            stateSet();
            boundBlend = b;
        }
    }
    const Projection& projection() const { return projections.back(); }
    // Where what is recorded now can reach (points of the current
    // projection): the projection's area, inside the scissor in force when
    // that was pushed under the same projection. False when unknown (a
    // projection pushed from outside). The area may be empty.
    bool drawArea(Rect* area) const {
        const Projection& p = projection();
        if (!p.hasArea) return false;
        *area = p.area;
        if (scissors.size() > scissorBase() && scissors.back().projectionDepth == projections.size()) {
            const Rect& s = scissors.back().world;
            const float x0 = std::max(area->minX(), s.minX()), x1 = std::min(area->maxX(), s.maxX());
            const float y0 = std::max(area->minY(), s.minY()), y1 = std::min(area->maxY(), s.maxY());
            *area = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        }
        return true;
    }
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
    void applyScissor() const;
    // Sets GL's stencil test and colour/depth writes from the top of the stack.
    void applyStencil() const;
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

}  // namespace bf
