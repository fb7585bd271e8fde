// backend_internal.h - pieces the backends assemble themselves from.
//
// Not for game code: only the backend implementations include this.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/backend.h"

namespace bf {

// The SDL2_mixer audio device. It initialises SDL's audio subsystem itself,
// tries the default driver, then "dummy", and stays silent (available() ==
// false) when neither opens.
std::unique_ptr<AudioDevice> CreateSdlAudioDevice();
// A device that plays nothing.
std::unique_ptr<AudioDevice> CreateNullAudioDevice();
// The Web Audio device of the browser build (the browser decodes the MP3s).
std::unique_ptr<AudioDevice> CreateWebAudioDevice();

// True for a plain web address that may be handed to a browser: http(s),
// no options, no local files, no spaces or control characters.
bool IsSafeWebAddress(const std::string& url);

}  // namespace bf

struct SDL_Window;

namespace bf {

// True when a window manager looks after the SDL window's fullscreen state
// (always, but on an X server without one; window_manager_x11.cpp).
bool HasWindowManager(SDL_Window* window);

}  // namespace bf
