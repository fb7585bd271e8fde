// sdl_replay.cpp - SdlReplay: a captured frame through SDL_Renderer.
#include "sdl_replay.h"

#include <SDL.h>

#include <string>
#include <vector>

using namespace bf;

namespace {

// Draws the commands of one captured frame a second time through SDL_Renderer. prepare() comes
// first: it notes the GL context in use, opens a hidden window and renderer, and turns the frame's
// textures and render targets into SDL ones. draw() then walks the commands in order, looking
// pictures up through textureFor(), and waits for the GPU. Both end in restoreContext(), because
// SDL makes its own context current while it works. The frame is kept by pointer, so it must
// outlive its use here.
SDL_BlendFactor Factor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return SDL_BLENDFACTOR_ZERO;
        case BlendFactor::One:
            return SDL_BLENDFACTOR_ONE;
        case BlendFactor::SrcColor:
            return SDL_BLENDFACTOR_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return SDL_BLENDFACTOR_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstAlpha:
            return SDL_BLENDFACTOR_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
        case BlendFactor::DstColor:
            return SDL_BLENDFACTOR_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    }
    return SDL_BLENDFACTOR_ONE;
}

// Our blend as SDL's: none for an unblended draw, else the same factors
// (the minimum of the two for a capped draw, where the driver has it).
SDL_BlendMode Mode(BlendFunc b, bool minimum) {
    // A capped draw goes on even with blending disabled, since the minimum is itself a blend
    // operation that SDL_BLENDMODE_NONE cannot express.
    if (b == BlendFunc::disabled() && !minimum) return SDL_BLENDMODE_NONE;
    const SDL_BlendOperation op = minimum ? SDL_BLENDOPERATION_MINIMUM : SDL_BLENDOPERATION_ADD;
    return SDL_ComposeCustomBlendMode(Factor(b.src), Factor(b.dst), op, Factor(b.src), Factor(b.dst), op);
}

// Straight-alpha RGBA8 premultiplied, as our textures hold it.
std::vector<uint8_t> Premultiplied(const std::vector<uint8_t>& px) {
    // Adding 127 before the division rounds to the nearest value: 101 at alpha 128 gives (12928 +
    // 127) / 255 = 51, where plain division would give 50. Alpha itself is left as it is.
    std::vector<uint8_t> pre(px);
    for (size_t i = 0; i + 3 < pre.size(); i += 4)
        for (size_t k = 0; k < 3; ++k) pre[i + k] = uint8_t((pre[i + k] * pre[i + 3] + 127) / 255);
    return pre;
}

}  // namespace

SdlReplay::~SdlReplay() {
    // Textures go before the renderer, because SDL_DestroyRenderer frees the textures it still
    // holds and their pointers would then dangle.
    for (auto& t : textures_) SDL_DestroyTexture(t.second);
    for (SDL_Texture* t : targets_) SDL_DestroyTexture(t);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    restoreContext();
}

// Does nothing when no context was current at prepare(), as both pointers are then null.
void SdlReplay::restoreContext() {
    if (ourWindow_ && ourContext_) SDL_GL_MakeCurrent(ourWindow_, ourContext_);
}

bool SdlReplay::prepare(const FrameCapture& frame, std::string* error) {
    frame_ = &frame;
    // Read before the window and renderer exist, since creating them makes SDL's own context
    // current.
    ourWindow_ = SDL_GL_GetCurrentWindow();
    ourContext_ = SDL_GL_GetCurrentContext();
    // SDL reads this hint while creating a renderer, so it has to be set first.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    window_ = SDL_CreateWindow("replay", 0, 0, frame.width, frame.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    // A failed window leaves renderer_ null too, so this one test covers both. Whatever was made
    // stays in the members for the destructor, and draw() returns at once.
    if (!renderer_) {
        *error = std::string("SDL_Renderer: ") + SDL_GetError();
        restoreContext();
        return false;
    }
    finish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    // Runs while targets_ is still empty. For a render target textureFor() returns null here
    // without caching it, so draw() finds the real one later.
    for (const FrameCapture::Command& c : frame.commands)
        if (c.texture) textureFor(c.texture.get());
    // Render targets start with our targets' pictures: a frame may draw one
    // that an earlier frame filled, and reading a texture nobody has written
    // costs a software rasteriser less than reading a real picture.
    for (const RefPtr<Texture2D>& t : frame.targets) {
        // readBack() needs our context, and the SDL calls of the previous pass have switched to
        // SDL's, hence a restore in every pass.
        restoreContext();
        std::vector<uint8_t> picture;
        if (t->readBack()) picture = Premultiplied(t->pixels());
        SDL_Texture* replayed = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET,
                                                  t->pixelWidth(), t->pixelHeight());
        if (replayed && !picture.empty()) SDL_UpdateTexture(replayed, nullptr, picture.data(), t->pixelWidth() * 4);
        if (replayed) SDL_SetTextureScaleMode(replayed, t->linearFilter() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        // Pushed even when null, so that an index into targets_ stays the same as in
        // frame.targets.
        targets_.push_back(replayed);
    }
    restoreContext();
    return true;
}

// Looks in the cache, then among the render targets, and only then uploads the pixels. A texture
// without pixels gives null.
SDL_Texture* SdlReplay::textureFor(Texture2D* texture) {
    auto found = textures_.find(texture);
    if (found != textures_.end()) return found->second;
    SDL_Texture* t = nullptr;
    for (size_t i = 0; i < frame_->targets.size(); ++i)
        if (frame_->targets[i].get() == texture) return i < targets_.size() ? targets_[i] : nullptr;
    const std::vector<uint8_t>& px = texture->pixels();
    if (!px.empty()) {
        const std::vector<uint8_t> pre = Premultiplied(px);
        t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, texture->pixelWidth(),
                              texture->pixelHeight());
        if (t) {
            SDL_UpdateTexture(t, nullptr, pre.data(), texture->pixelWidth() * 4);
            SDL_SetTextureScaleMode(t, texture->linearFilter() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
    }
    // Null is cached as well, so a texture that could not be made is not tried again on every
    // draw.
    textures_[texture] = t;
    return t;
}

void SdlReplay::draw() {
    if (!renderer_) return;
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    // Neither 0 nor -1, so a first command for either counts as a change and sets the render
    // target.
    int target = -2;
    int height = frame_->height;
    for (const FrameCapture::Command& c : frame_->commands) {
        if (c.target != target) {
            target = c.target;
            SDL_Texture* t = target >= 0 && size_t(target) < targets_.size() ? targets_[size_t(target)] : nullptr;
            SDL_SetRenderTarget(renderer_, t);
            // The height of the current target is what the y flips below are measured against, so
            // it changes together with the target.
            height = target >= 0 ? frame_->targets[size_t(target)]->pixelHeight() : frame_->height;
        }
        if (c.kind == FrameCapture::Command::Clear) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetRenderDrawColor(renderer_, Uint8(c.clear.r * 255), Uint8(c.clear.g * 255), Uint8(c.clear.b * 255),
                                   Uint8(c.clear.a * 255));
            SDL_RenderClear(renderer_);
            continue;
        }
        if (c.stencilShape) continue;
        if (c.scissor) {
            // Captured scissors count y from the bottom, SDL from the top: with height 1136, a box
            // at y 100 and 200 high starts at 1136 - 300 = 836.
            const SDL_Rect r{c.scissorX, height - (c.scissorY + c.scissorH), c.scissorW, c.scissorH};
            SDL_RenderSetClipRect(renderer_, &r);
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        SDL_Texture* texture = c.texture ? textureFor(c.texture.get()) : nullptr;
        const SDL_BlendMode mode = Mode(c.blend, c.minimum);
        if (texture) {
            // A driver without this blend mode refuses it; the triangles are then filled unblended
            // instead of with whatever mode was set before.
            if (SDL_SetTextureBlendMode(texture, mode) != 0) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        } else if (SDL_SetRenderDrawBlendMode(renderer_, mode) != 0) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        }
        verts.resize(c.vertices.size());
        for (size_t i = 0; i < c.vertices.size(); ++i) {
            const Vertex& v = c.vertices[i];
            // The same flip from bottom-up to top-down as for the scissor.
            verts[i].position = {v.x, float(height) - v.y};
            verts[i].color = {v.r, v.g, v.b, v.a};
            verts[i].tex_coord = {v.u, v.v};
        }
        indices.assign(c.indices.begin(), c.indices.end());
        SDL_RenderGeometry(renderer_, texture, verts.data(), int(verts.size()), indices.data(), int(indices.size()));
    }
    // SDL queues draw calls, so they are flushed first; otherwise glFinish could return before the
    // queued triangles had reached the GPU.
    SDL_RenderFlush(renderer_);
    if (finish_) finish_();
    restoreContext();
}
