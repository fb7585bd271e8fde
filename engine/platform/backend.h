// backend.h - the one seam between the engine and the platform it runs on.
//
// Everything that touches the operating system lives behind this contract:
// the window and its GL ES 2.0 context, input events, presenting a frame,
// the monotonic and wall clocks, where the program keeps its data, opening a
// web page, and the audio device. The engine and the game never include a
// platform header; a new platform (a browser, say) implements this file and
// nothing else. Sizes are pixels, positions have their origin at the top left.
//
// Three backends ship with the engine:
//   - the SDL backend (backend_sdl.cpp): a real window, or, when headless, an
//     offscreen one that still gives a real GL context;
//   - the browser backend (backend_web.cpp, built with emscripten): a canvas
//     with WebGL 1, the page's input and visibility, Web Audio, the save
//     folder kept in IndexedDB;
//   - the null backend (backend_null.cpp): no window, no GL, no sound. Unit
//     tests of pure logic use it; the renderer then records but draws nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/design_size.h"
#include "engine/platform/window_fit.h"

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
    // A visible window of no given size: the backend sizes and places it to
    // fit the usable areas of the connected displays (window_fit.h), keeping
    // `remembered` (the last run's size and place) while it still fits one.
    // Backends without displays of their own ignore this.
    bool fitToDisplays = false;
    bool hasRemembered = false;
    WindowRect remembered;
    // Frames a second at most in a visible window; 0 = the display's refresh
    // rate (60 when the display does not tell).
    int maxFps = 0;
    // The window's icon: RGBA8 rows top to bottom (empty = none).
    std::vector<uint8_t> iconRgba;
    int iconWidth = 0, iconHeight = 0;
};

enum class BackendEventType {
    None,
    PointerDown,  // x, y in drawable pixels (those of drawableSize), origin top-left
    PointerMove,
    PointerUp,
    PointerCancel,
    KeyBack,         // Escape / Backspace / Android back
    KeyPageBack,     // the left arrow key, the mouse wheel turned up
    KeyPageForward,  // the right arrow key, the mouse wheel turned down
    ToggleFullscreen,
    Resized,          // w, h: new drawable size in pixels
    Minimized,        // app goes to the background
    Restored,         // app comes back to the foreground
    FocusGained,      // the window has the keyboard focus again (the player came back to it)
    CloseRequested,   // the user closed the window
    FileDropped,      // path: a file dropped onto the window (or picked in the page's menu)
    ExportRequested,  // the platform's own menu asks for the program's data as a file (the page's menu)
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
    // Length in seconds of an effect at pitch 1; 0 when not known (yet).
    virtual float effectSeconds(const std::string& path) { return 0.f; }
    // Stops a channel after fading it out over `seconds` (a hard cut clicks).
    virtual void fadeOutEffect(int channel, float seconds) { stopEffect(channel); }
};

// ---------------------------------------------------------------------------
// The backend
// ---------------------------------------------------------------------------

class Backend {
public:
    virtual ~Backend() = default;

    // Opens the window and makes a GL ES 2.0 context current (RGBA8, depth 24,
    // stencil 8). Returns false with a message in *error when it cannot, and
    // when a visible window was asked for but there is no display to show it
    // on: a window nobody can see is never opened in place of a real one.
    // A backend knows nothing of the renderer: whoever opens and closes it
    // (the session, a test) tells the renderer whether GL is there
    // (Renderer::setGLAvailable(hasGL()) after open, false before close).
    virtual bool open(const BackendConfig& config, std::string* error) = 0;
    virtual void close() = 0;
    // True when a GL context is current and drawing is possible.
    virtual bool hasGL() const = 0;

    // Next pending input/window event; false when none is left.
    virtual bool pollEvent(BackendEvent* event) = 0;
    virtual void present() = 0;
    virtual void drawableSize(int* w, int* h) const = 0;

    // Asks for a window of w x h pixels (a script's `resize`); the new
    // drawable size is read back with drawableSize(). Nothing where the
    // program does not own its window's size (the browser's page does).
    virtual void setWindowSize(int w, int h) {}
    virtual void setFullscreen(bool on) = 0;
    virtual bool isFullscreen() const = 0;
    // Current window position and size (for remembering them between runs):
    // the position of the window's outer frame (title bar and borders
    // included, the place a window manager puts a new window at), the size of
    // its inside. Opening with these gives the same window again.
    virtual void windowPlacement(int* x, int* y, int* w, int* h) const = 0;

    virtual double monotonicSeconds() const = 0;
    virtual int64_t wallClockSeconds() const = 0;

    // Where the program called `programName` keeps its saves when no data
    // folder is given (on the desktop $XDG_DATA_HOME/NAME).
    virtual std::string defaultDataDir(const std::string& programName) const = 0;

    // Opens a web page in the system's browser. Only plain http:// and
    // https:// addresses without blanks or control characters are opened,
    // never through a shell; false when refused or not possible.
    virtual bool openUrl(const std::string& url) = 0;

    // Hands a file the program wrote to the player to keep, as `name` (the
    // browser downloads it). False where the platform has no such way.
    virtual bool offerFile(const std::string& path, const std::string& name) { return false; }

    virtual AudioDevice& audio() = 0;

    // Runs the interactive loop: calls `step` once per displayed frame until
    // it returns false. A desktop loops here, at most at the frame rate of
    // BackendConfig::maxFps, and while the window is hidden or minimised only
    // wakes for events; the browser calls `step` from its animation frames
    // and this call never returns to its caller.
    virtual void runLoop(std::function<bool()> step) {
        while (step()) {}
    }

    // Makes what was written into the data folder durable where files alone
    // are not (the browser keeps the folder in IndexedDB). Called after every
    // flush of the save store; nothing to do where files are on a disk.
    virtual void persistData() {}

    // Automation lines that come from outside the program's own script (the
    // browser page's test hooks). `handler` runs one line and returns the
    // result as JSON; backends without such a way in ignore it.
    using AutomationHandler = std::function<std::string(const std::string& line)>;
    virtual void setAutomationHandler(AutomationHandler handler) {}
};

// Factories. Headless, the SDL backend draws offscreen and falls back to a
// silent audio device when no sound card exists.
std::unique_ptr<Backend> CreateSdlBackend();
std::unique_ptr<Backend> CreateWebBackend();
std::unique_ptr<Backend> CreateNullBackend();
// The backend this build is made for: SDL on the desktop, the browser's
// under emscripten.
std::unique_ptr<Backend> CreatePlatformBackend();

}  // namespace bf
