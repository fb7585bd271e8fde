// backend.h - the one seam between the engine and the platform it runs on.
//
// Everything that touches the operating system lives behind this contract:
// the window and its GL ES 2.0 context, input events, presenting a frame,
// the monotonic and wall clocks, where the program keeps its data, opening a
// web page, and the audio device. The engine and the game never include a
// platform header; a new platform (a browser, say) implements this file and
// nothing else. Sizes are pixels, positions have their origin at the top left.
//
// Two backends ship with the engine:
//   - the SDL backend (backend_sdl.cpp): a real window, or, when headless, an
//     offscreen one that still gives a real GL context;
//   - the null backend (backend_null.cpp): no window, no GL, no sound. Unit
//     tests of pure logic use it; the renderer then records but draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/design_size.h"

namespace bf {

// ---------------------------------------------------------------------------
// Window and input
// ---------------------------------------------------------------------------

struct BackendConfig {
    std::string title;
    int width = int(kDesignWidth);  // window size in pixels
    int height = int(kDesignHeight);
    int x = -1, y = -1;     // window position, -1 = let the system choose
    bool headless = false;  // offscreen: same frames, no visible window
    bool fullscreen = false;
};

enum class BackendEventType {
    None,
    PointerDown,  // x, y in window pixels, origin top-left
    PointerMove,
    PointerUp,
    PointerCancel,
    KeyBack,         // Escape / Backspace / Android back
    KeyPageBack,     // the left arrow key, the mouse wheel turned up
    KeyPageForward,  // the right arrow key, the mouse wheel turned down
    ToggleFullscreen,
    Resized,         // w, h: new drawable size in pixels
    Minimized,       // app goes to the background
    Restored,        // app comes back to the foreground
    CloseRequested,  // the user closed the window
    FileDropped,     // path: a file dropped onto the window
};

struct BackendEvent {
    BackendEventType type = BackendEventType::None;
    float x = 0, y = 0;
    int w = 0, h = 0;
    std::string path;  // FileDropped
};

// ---------------------------------------------------------------------------
// Audio device: decoding and mixing. The engine's audio module (audio.h)
// keeps the bookkeeping (handles, volumes, what is playing) on top of this.
// ---------------------------------------------------------------------------

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // False when no device could be opened; every call below then does nothing.
    virtual bool available() const = 0;

    virtual bool preloadMusic(const std::string& path) = 0;
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void rewindMusic() = 0;
    virtual void setMusicVolume(float v) = 0;  // 0..1

    virtual bool preloadEffect(const std::string& path) = 0;
    // Starts one instance; returns a channel id >= 0, or -1 on failure.
    virtual int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(int channel) = 0;
    virtual void pauseEffect(int channel) = 0;
    virtual void resumeEffect(int channel) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectVolume(float v) = 0;  // 0..1, applies to every channel
};

// ---------------------------------------------------------------------------
// The backend
// ---------------------------------------------------------------------------

class Backend {
public:
    virtual ~Backend() = default;

    // Opens the window and makes a GL ES 2.0 context current (RGBA8, depth 24,
    // stencil 8). Returns false with a message in *error when it cannot.
    virtual bool open(const BackendConfig& config, std::string* error) = 0;
    virtual void close() = 0;
    // True when a GL context is current and drawing is possible.
    virtual bool hasGL() const = 0;

    // Next pending input/window event; false when none is left.
    virtual bool pollEvent(BackendEvent* event) = 0;
    virtual void present() = 0;
    virtual void drawableSize(int* w, int* h) const = 0;

    virtual void setFullscreen(bool on) = 0;
    virtual bool isFullscreen() const = 0;
    // Current window position and size (for remembering them between runs).
    virtual void windowPlacement(int* x, int* y, int* w, int* h) const = 0;
    // Usable size of the display the window is on (for the default window size).
    virtual void displaySize(int* w, int* h) const = 0;

    virtual double monotonicSeconds() const = 0;
    virtual int64_t wallClockSeconds() const = 0;

    // Where the program called `programName` keeps its saves when no data
    // folder is given (on the desktop $XDG_DATA_HOME/NAME).
    virtual std::string defaultDataDir(const std::string& programName) const = 0;

    // Opens a web page in the system's browser. Only plain http:// and
    // https:// addresses without blanks or control characters are opened,
    // never through a shell; false when refused or not possible.
    virtual bool openUrl(const std::string& url) = 0;

    virtual AudioDevice& audio() = 0;
};

// Factories. Headless, the SDL backend draws offscreen and falls back to a
// silent audio device when no sound card exists.
std::unique_ptr<Backend> CreateSdlBackend();
std::unique_ptr<Backend> CreateNullBackend();

}  // namespace bf
