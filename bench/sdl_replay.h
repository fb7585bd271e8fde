// sdl_replay.h - draws a captured frame of ours (Renderer::captureNextFrame)
// again through SDL_Renderer's OpenGL ES 2 driver, in a hidden window of its
// own: the same triangles (SDL_RenderGeometry), textures, blending, render
// targets and scissors, so that the bench can time what the same fill costs
// through another renderer in the same run. Stencil shapes are not drawn
// (SDL_Renderer has no stencil; the content they clip is drawn unclipped),
// programs of our own draw as plain textured ones, and there is no depth
// test. The pictures it makes are not compared with ours, only timed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

class SdlReplay {
public:
    SdlReplay() = default;
    ~SdlReplay();
    SdlReplay(const SdlReplay&) = delete;
    SdlReplay& operator=(const SdlReplay&) = delete;

    // Makes the window and the renderer for `frame`'s size and its textures;
    // the GL context current before stays current after. False when SDL
    // cannot (the message in *error).
    bool prepare(const bf::FrameCapture& frame, std::string* error);
    // Draws the frame and waits until the GPU has, then makes our context
    // current again.
    void draw();

private:
    SDL_Texture* textureFor(bf::Texture2D* texture);
    void restoreContext();

    const bf::FrameCapture* frame_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::map<bf::Texture2D*, SDL_Texture*> textures_;
    std::vector<SDL_Texture*> targets_;
    void (*finish_)() = nullptr;
    SDL_Window* ourWindow_ = nullptr;
    void* ourContext_ = nullptr;
};
