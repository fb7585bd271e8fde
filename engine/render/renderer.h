// renderer.h - textures, shader programs and the quad renderer.
//
// Nodes do not talk to GL. While the director visits the scene graph, each
// node records what it wants drawn: textured quads (sprites, letters) or
// triangle meshes (radial timers, grids, dots). The renderer appends them to
// one vertex buffer and merges neighbours that share texture, blend function
// and program (with its uniforms) into a single draw call; anything that
// changes that state (a new texture, a clip pushed or popped, a render
// target) draws the batch so far first, so everything appears in the order
// it was recorded.
//
// Clipping goes through the renderer too: scissor rectangles (scroll views,
// layouts) and stencil clips (clipping nodes), both as nestable push/pop
// operations. No other file of the engine calls GL.
//
// A frame can be told beforehand which rectangles opaque pictures drawn
// later will cover (addOccluder); what would be drawn there before them is
// left out, so the picture is the same for fewer fragments.
//
// Coordinates given to the renderer are world design points (origin at the
// bottom-left of the visible area, y up); the projection set by the director
// maps them to the viewport.
//
// With no GL context (the null backend) everything is recorded and counted but
// nothing reaches a GPU, so logic tests can run without a display.
//
// Vertex colours are premultiplied by their alpha (r, g, b <= a), like the
// textures: whoever records a vertex scales its rgb by its alpha first.
//
// GL objects belong to one context. When the backend makes a new one
// (setGLAvailable(true) again), textures re-upload their kept pixels and
// programs rebuild from their source the next time they are used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base.h"
#include "engine/render/render_types.h"

namespace bf {

// ---------------------------------------------------------------------------
// Texture
// ---------------------------------------------------------------------------

class Texture2D : public Ref {
public:
    ~Texture2D() override;

    // RGBA8 pixels, rows top to bottom, straight (not premultiplied) alpha;
    // the texture premultiplies them on upload.
    static Texture2D* createWithPixels(const uint8_t* rgba, int width, int height);
    // An empty texture usable as a render target.
    static Texture2D* createRenderTarget(int width, int height);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    Size contentSize() const { return Size(float(width_), float(height_)); }
    void setLinearFilter(bool linear);  // false = nearest
    bool linearFilter() const { return linear_; }
    uint32_t glName() const { return name_; }
    const std::string& path() const { return path_; }
    void setPath(std::string p) { path_ = std::move(p); }
    // The straight-alpha pixels kept for hit tests and stencils (alpha test);
    // empty for render targets.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Reads back the texture (render targets) into pixels(); false without GL.
    // Rows come in texture order (v = 0 first), which for a render target is
    // the bottom of the drawn picture; alpha is made straight again.
    bool readBack();
    // True when every kept pixel is fully opaque (drawn without blending then).
    bool isOpaque() const { return opaque_; }
    // What the kept pixels hold inside `pixelRect` (texture pixels, rows from
    // the top): the smallest rectangle holding every pixel that is not fully
    // transparent, and the largest rectangle of fully opaque pixels. Worked
    // out once per rectangle and kept until the pixels change. Empty rects
    // say there are none; without kept pixels (render targets), or for a
    // rectangle that is not made of whole pixels of the texture, all of it
    // may be drawn on and none of it is known to be opaque.
    Rect visibleBounds(const Rect& pixelRect) const;
    Rect opaqueCore(const Rect& pixelRect) const;
    bool isRenderTarget() const { return renderTarget_; }
    // Changes whenever the kept pixels do; never the same for two textures.
    unsigned pixelsVersion() const { return pixelsVersion_; }
    // Replaces rows [firstRow, firstRow + rowCount) with straight-alpha RGBA8
    // pixels, in pixels() and on the GPU (e.g. a glyph atlas that grows).
    void updateRows(int firstRow, int rowCount, const uint8_t* rgba);

private:
    Texture2D();
    void upload();  // (re)creates the GL texture from pixels_ in the current context
    // The kept pixels changed: what was worked out about them is forgotten.
    void pixelsChanged();
    struct Region {
        Rect rect, visible, core;
    };
    const Region& region(const Rect& pixelRect) const;
    uint32_t name_ = 0;
    uint32_t framebuffer_ = 0, depthStencil_ = 0;  // render targets, made on first use
    unsigned generation_ = 0;                      // GL context the names belong to
    int width_ = 0, height_ = 0;
    bool linear_ = true;
    bool opaque_ = false;
    bool renderTarget_ = false;
    unsigned pixelsVersion_ = 0;
    std::string path_;
    std::vector<uint8_t> pixels_;
    mutable std::vector<Region> regions_;  // worked out by region()
    friend class TextureCache;
    friend class Renderer;
};

// ---------------------------------------------------------------------------
// Shader program
// ---------------------------------------------------------------------------

class ShaderProgram : public Ref {
public:
    ~ShaderProgram() override;

    // Attribute locations bound before linking.
    static constexpr int kAttribPosition = 0;
    static constexpr int kAttribColor = 1;
    static constexpr int kAttribTexCoord = 2;

    // Builds from source text. On a compile or link failure returns nullptr and
    // puts the compiler's log into *log.
    static ShaderProgram* createFromSource(const std::string& vertex, const std::string& fragment, std::string* log);
    // Builds from two resource files (e.g. "shader.vsh", "shader.fsh").
    static ShaderProgram* createFromFiles(const std::string& vertexFile, const std::string& fragmentFile,
                                          std::string* log);

    // The plain programs every sprite uses unless told otherwise.
    static ShaderProgram* positionTextureColor();  // textured, tinted
    // Textured without the tint: what a batch of the one above whose
    // vertices are all opaque white is drawn with.
    static ShaderProgram* positionTexture();
    static ShaderProgram* positionColor();  // untextured

    // Uniforms by name; kept and applied whenever the program is used.
    void setUniformInt(const std::string& name, int v);
    void setUniformFloat(const std::string& name, float v);
    void setUniformVec2(const std::string& name, Vec2 v);
    void setUniformVec2Array(const std::string& name, const std::vector<Vec2>& v);
    void setUniformVec4(const std::string& name, Color4F v);

    uint32_t glName() const { return program_; }
    // Applies the stored uniforms and the projection (uniform "u_mvp").
    void use(const float* mvp4x4);

private:
    ShaderProgram() = default;
    struct Uniform;
    bool build(std::string* log);  // compiles and links in the current context
    Uniform* uniform(const std::string& name);
    uint32_t program_ = 0;
    unsigned generation_ = 0;
    int mvpLocation_ = -1, textureLocation_ = -1;
    // What the built program holds already, so that use() sends only changes.
    float sentMvp_[16] = {};
    bool mvpSent_ = false, textureUnitSent_ = false;
    std::string vertexSource_, fragmentSource_;
    std::vector<Uniform*> uniforms_;
    friend class Renderer;
};

// ---------------------------------------------------------------------------
// Renderer
// ---------------------------------------------------------------------------

struct RenderStats {
    int drawCalls = 0;
    int quads = 0;
    int vertices = 0;
    // Estimated fragments: the pixel area of every quad and triangle drawn,
    // cut to what reaches the screen or target (clipping stencils and
    // scissors are not subtracted), and the part of it drawn with blending.
    // Divided by the framebuffer's pixels this is the frame's overdraw.
    double pixels = 0;
    double blendedPixels = 0;
    double screenPixels = 0;  // the viewport's pixels
    // 1 when the frame took in a full-screen veil instead of filling it
    // (beginFrame's dimmerOpacity).
    int dimmersTakenIn = 0;
    // The occluders the frame was given, and the fragments left out under
    // them (not part of `pixels`).
    int occluders = 0;
    double occludedPixels = 0;
    // What the frame asked of GL besides drawing and clearing: calls that set
    // state (program, uniforms, texture binding, blending, clips, render
    // targets, depth, vertex layout), buffer uploads (vertices and indices,
    // two per draw call) and their bytes, and texture uploads (whole or rows).
    int stateChanges = 0;
    int bufferUploads = 0;
    double bufferBytes = 0;
    int textureUploads = 0;
};

// One frame's GL work as it was sent, for replaying it through another
// renderer to compare costs (the bench's SDL_Renderer side by side): the
// clears and draw calls in order, each into the screen (target -1) or one of
// `targets`. Vertex positions are pixels of what is drawn into (origin
// bottom-left, y up), after the projection; colours premultiplied.
struct FrameCapture {
    struct Command {
        enum Kind { Clear, Draw } kind = Draw;
        int target = -1;
        Color4F clear;  // Clear
        // Draw: the texture (null: untextured), the blend, whether blending
        // took the minimum instead of the sum, the scissor (pixels) if one
        // was on, and whether it only marked a stencil shape.
        RefPtr<Texture2D> texture;
        BlendFunc blend;
        bool minimum = false;
        bool scissor = false;
        int scissorX = 0, scissorY = 0, scissorW = 0, scissorH = 0;
        bool stencilShape = false;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
    };
    int width = 0, height = 0;  // the framebuffer's pixels
    std::vector<Command> commands;
    std::vector<RefPtr<Texture2D>> targets;
};

class Renderer {
public:
    static Renderer& shared();

    // The next frame (beginFrame to endFrame) is also written into
    // `capture`, which must outlive it; null stops capturing.
    void captureNextFrame(FrameCapture* capture);

    // Called by the director around each frame. fbWidth/fbHeight are the
    // framebuffer pixels; viewport is the part that shows the design area;
    // designSize is the visible size in points. A frame clears only the
    // colour (and the depth while the depth test is on); endFrame hands the
    // frame to the driver (glFlush), presented or not.
    //
    // dimmerOpacity > 0 says that a black veil of that opacity covering the
    // whole view will be drawn later in the frame, and that it is taken in
    // instead of filled: from here until endDimming() (called where the veil
    // would be drawn, which is then left out) the clear colour and the
    // colour of everything drawn into the screen are scaled by
    // (255 - dimmerOpacity) / 255. Blending is linear in what is already
    // there, so the picture is the one the veil would leave, up to rounding,
    // and the veil's full-screen fill is saved (blends that add to what is
    // there are held to the darkened white, as the veil would leave them,
    // by one more draw over their bounds). What is drawn into render
    // targets is not scaled (their picture is, when drawn into the screen).
    // Programs multiply by the vertex colour, like the plain ones.
    void beginFrame(int fbWidth, int fbHeight, const Rect& viewportPixels, Size designSize, Color4F clear,
                    uint8_t dimmerOpacity = 0);
    void endDimming();
    bool dimming() const;
    void endFrame();

    // Records quads. texture may be null for plain coloured quads.
    void drawQuads(Texture2D* texture, const Quad* quads, int count, BlendFunc blend, ShaderProgram* program = nullptr);
    // Records an indexed triangle mesh (indices relative to verts).
    void drawTriangles(Texture2D* texture, const Vertex* verts, int vertexCount, const uint16_t* indices,
                       int indexCount, BlendFunc blend, ShaderProgram* program = nullptr);
    // Occluders: rectangles of the screen (world points of the frame's
    // projection) that something drawn later in the frame covers with fully
    // opaque pixels, each named by whoever will draw it. Until
    // passOccluder(owner) says that its turn has come, what is drawn into
    // the screen leaves out the whole pixels an occluder will cover: a quad
    // or triangle mesh lying inside one is skipped, and an unturned quad of
    // one colour is cut into the pieces around them. The picture is the
    // same, since what is left out would have been painted over. Nothing is
    // left out while drawing into a render target, under a projection pushed
    // on the frame's, with the depth test on, or while a stencil clip's
    // shape is marked. Given after beginFrame, which forgets them; at most
    // kMaxOccluders a frame.
    void addOccluder(const Rect& worldRect, const void* owner);
    void passOccluder(const void* owner);
    bool occludersPending() const;

    // Draws whatever is batched now.
    void flush();
    // Draws whatever is batched and waits until the GPU has done all drawing
    // (for timing frames in benchmarks). Without GL only the flush.
    void finish();

    // Scissor clipping: until popScissor(), drawing is restricted to the
    // axis-aligned `worldRect` (points of the current orthographic
    // projection), intersected with the scissor already in force. Nestable;
    // a render target starts without one.
    void pushScissor(const Rect& worldRect);
    void popScissor();

    // Stencil clipping, in three steps:
    //   if (renderer.pushStencilClip(inverted)) {
    //       ...draw the clip's shape...    marks the shape only; shows nothing
    //       renderer.beginStencilClipContent();
    //       ...draw the content...         shows only inside the shape (outside
    //                                      it when inverted) and inside every
    //                                      enclosing stencil clip
    //       renderer.popStencilClip();     back to the enclosing clip, or none
    //   }
    // pushStencilClip refuses (false, nothing changes) when
    // kMaxStencilClipDepth clips are open. A render target starts without one.
    bool pushStencilClip(bool inverted);
    void beginStencilClipContent();
    void popStencilClip();
    int stencilClipDepth() const;

    // The projection in use (column-major 4x4); render textures and grids
    // push their own and pop it afterwards.
    void pushProjection(const float* mvp4x4);
    void popProjection();
    const float* projection() const;

    // Depth test on or off for 3D effects (the page turn).
    void setDepthTest(bool on);
    bool depthTest() const;
    // Forgets every depth drawn so far (a 3D mesh drawn next is tested only
    // against itself and what follows it, not against the flat picture below).
    void clearDepth();
    bool hasGL() const;
    // Tells the renderer whether a GL context is current (the backend's
    // hasGL() after open). Each call with true starts a new context
    // generation: GL objects of the previous one are made again on use.
    void setGLAvailable(bool available);

    // Draws into `target` (made by Texture2D::createRenderTarget) until
    // endRenderTarget(). The projection maps projectionSize points (the
    // texture's pixel size when left empty) onto the whole texture, y up, so
    // the texture holds the picture bottom row first. The first form clears
    // the colour (and the depth while the depth test is on); the second keeps
    // what is there. Nestable.
    void beginRenderTarget(Texture2D* target, Color4F clear, Size projectionSize = Size());
    void beginRenderTargetNoClear(Texture2D* target, Size projectionSize = Size());
    void endRenderTarget();
    // The bounds (points of its projection) of every quad and mesh recorded
    // into the innermost open render target since it began; false when none
    // is open or nothing was recorded. Outside them its picture holds only
    // what it was cleared to (or kept).
    bool renderTargetDrawnArea(Rect* area) const;

    // The area (in the current projection's points) that reaches the screen
    // or target; quads entirely outside it are skipped. False when unknown
    // (a projection pushed from outside), and then nothing is skipped.
    bool visibleArea(Rect* area) const;

    const RenderStats& lastFrameStats() const { return last_; }
    const RenderStats& currentStats() const { return current_; }

    // Reads the frame just drawn (RGBA8, rows top to bottom) from the framebuffer.
    bool readPixels(std::vector<uint8_t>* rgba, int* width, int* height);

private:
    Renderer();
    void beginTarget(Texture2D* target, const Color4F* clear, Size projectionSize);
    // Adds `points` (squared, in the current projection) to the fill estimate.
    void countFill(double points, BlendFunc blend);
    // Appends one quad to the batch (skipped when it lies outside the view).
    void recordQuad(Texture2D* texture, ShaderProgram* batchProgram, ShaderProgram* program, BlendFunc blend,
                    const Quad& q);
    // Appends what the pending occluders leave of the quad.
    void recordUnoccluded(Texture2D* texture, ShaderProgram* batchProgram, ShaderProgram* program, BlendFunc blend,
                          const Quad& q);
    // Makes the open batch the place for `vertexCount` more vertices drawn
    // with this state, drawing the batch so far first when it cannot take them.
    void joinBatch(Texture2D* texture, ShaderProgram* program, BlendFunc blend, int vertexCount);
    BlendFunc blendFor(Texture2D* texture, ShaderProgram* batchProgram, ShaderProgram* program, BlendFunc blend,
                       const Vertex* v, int count) const;
    void capDimmedBatch();
    RenderStats last_, current_;
    struct Impl;
    Impl* impl_;
    friend class Texture2D;
    friend class ShaderProgram;
};

}  // namespace bf
