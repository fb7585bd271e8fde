// backend_sdl.cpp - the platform backend on SDL2: a window with a GL ES 2.0
// context (or SDL's offscreen driver when headless, which still gives a real
// context on Mesa), input and window events, the clocks, opening URLs and
// the SDL_mixer audio device. A visible window is sized to the displays'
// usable areas (window_fit.h); with no display it is refused, never replaced
// by an invisible one.
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/platform/backend.h"
#include "engine/platform/backend_internal.h"

extern char** environ;

namespace bf {

namespace {

constexpr int kColorBits = 8;
constexpr int kDepthBits = 24;
constexpr int kStencilBits = 8;
// Frame rate when neither --fps nor the display tells one.
constexpr int kDefaultFps = 60;
// While hidden or minimised the loop sleeps until an event comes, but wakes
// this often (milliseconds) to notice a stop signal.
constexpr int kHiddenWakeMs = 250;
// Shorter waits than this before the next frame are not slept.
constexpr double kMinSleepSeconds = 0.0005;
// What a player who started the program without a display is told; SDL's
// reason goes between the two.
constexpr const char* kNoDisplayMessage = "no display to open the window on";
constexpr const char* kNoDisplayAdvice = "; start it on a desktop, or with --headless to run without a window";

// SDL's video drivers that show nothing to anyone (offscreen, and the dummy
// driver with and without its evdev input): SDL may settle for one of them
// when no display answers, or the environment may ask for one.
bool IsInvisibleVideoDriver(const char* driver) {
    if (!driver) return true;
    const std::string name = driver;
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

class SdlBackend : public Backend {
public:
    ~SdlBackend() override { close(); }

    bool open(const BackendConfig& config, std::string* error) override;
    void close() override;
    bool hasGL() const override { return context_ != nullptr; }

    bool pollEvent(BackendEvent* event) override;
    void present() override {
        if (window_) SDL_GL_SwapWindow(window_);
    }
    void drawableSize(int* w, int* h) const override {
        *w = width_;
        *h = height_;
        if (window_) SDL_GL_GetDrawableSize(window_, w, h);
    }

    void setWindowSize(int w, int h) override;
    void setFullscreen(bool on) override;
    bool isFullscreen() const override { return fullscreen_; }
    void windowPlacement(int* x, int* y, int* w, int* h) const override {
        *x = *y = 0;
        *w = width_;
        *h = height_;
        if (!window_) return;
        SDL_GetWindowPosition(window_, x, y);
        SDL_GetWindowSize(window_, w, h);
        // SDL tells where the inside of the window is; a window manager puts
        // a new window's frame where it is asked to. The frame's place, kept,
        // opens the window where it was (the inside's would move it down by
        // the title bar at every launch).
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
            *x -= left;
            *y -= top;
        }
    }

    double monotonicSeconds() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    int64_t wallClockSeconds() const override { return int64_t(std::time(nullptr)); }

    std::string defaultDataDir(const std::string& programName) const override {
        return files::defaultDataDir(programName);
    }
    bool openUrl(const std::string& url) override;
    AudioDevice& audio() override {
        if (!audio_) audio_ = CreateNullAudioDevice();
        return *audio_;
    }
    void runLoop(std::function<bool()> step) override;

private:
    // The frames a second the loop runs at most.
    double frameRate() const;
    void setIcon(const BackendConfig& config);
    bool translate(const SDL_Event& e, BackendEvent* out);
    void toDrawable(float x, float y, BackendEvent* out) const;
    // Usable areas of the connected displays, the first display first.
    static std::vector<WindowRect> usableDisplayAreas();
    void reapChildren();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<AudioDevice> audio_;
    bool initialised_ = false;
    bool headless_ = false;
    std::string title_;
    bool fullscreen_ = false;
    bool minimized_ = false;
    int maxFps_ = 0;
    // The window's place and size before a fullscreen made by hand (no
    // window manager), to go back to.
    SDL_Rect windowed_{0, 0, 0, 0};
    bool coveringByHand_ = false;
    int width_ = 0, height_ = 0;
    bool fingerDown_ = false;  // one touch at a time: the first finger
    SDL_FingerID finger_ = 0;
    std::vector<pid_t> children_;  // browsers started by openUrl, reaped later
};

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

bool SdlBackend::open(const BackendConfig& config, std::string* error) {
    close();
    auto failWith = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        close();
        return false;
    };
    auto failNoDisplay = [&]() {
        if (error) *error = std::string(kNoDisplayMessage) + " (" + SDL_GetError() + ")" + kNoDisplayAdvice;
        close();
        return false;
    };
    // Headless runs draw through the offscreen driver (a real GL context
    // without a display) and play into the dummy audio driver, unless the
    // environment already chose drivers.
    if (config.headless) {
        if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (!std::getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (config.headless) return failWith("SDL_Init");
        return failNoDisplay();
    }
    initialised_ = true;
    if (!config.headless && IsInvisibleVideoDriver(SDL_GetCurrentVideoDriver())) {
        // SDL found no display and settled for a driver that shows nothing.
        SDL_SetError("SDL chose its \"%s\" video driver, which shows nothing", SDL_GetCurrentVideoDriver());
        return failNoDisplay();
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, kColorBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, kColorBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, kColorBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, kColorBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, kStencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = config.x >= 0 ? config.x : int(SDL_WINDOWPOS_CENTERED);
    int y = config.y >= 0 ? config.y : int(SDL_WINDOWPOS_CENTERED);
    int width = config.width, height = config.height;
    const std::vector<WindowRect> displays = config.headless ? std::vector<WindowRect>() : usableDisplayAreas();
    if (config.fitToDisplays && !displays.empty()) {
        const WindowRect r = FitWindow(displays, config.hasRemembered ? &config.remembered : nullptr);
        x = r.x;
        y = r.y;
        width = r.w;
        height = r.h;
    }
    window_ = SDL_CreateWindow(config.title.c_str(), x, y, width, height, flags);
    if (!window_) return failWith("SDL_CreateWindow");
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return failWith("SDL_GL_CreateContext");
    if (SDL_GL_MakeCurrent(window_, context_) != 0) return failWith("SDL_GL_MakeCurrent");
    // Vsync paces a visible window; headless frames run as fast as they can.
    SDL_GL_SetSwapInterval(config.headless ? 0 : 1);

    fullscreen_ = false;
    coveringByHand_ = false;
    // Fullscreen from the start goes the same way as F11 (a window manager's,
    // or by hand without one).
    if (config.fullscreen && !config.headless) setFullscreen(true);
    headless_ = config.headless;
    title_ = config.title;
    maxFps_ = config.maxFps;
    setIcon(config);
    width_ = width;
    height_ = height;
    minimized_ = false;
    fingerDown_ = false;
    audio_ = CreateSdlAudioDevice();
    logInfo("backend: SDL video driver \"%s\"", SDL_GetCurrentVideoDriver());
    return true;
}

void SdlBackend::setIcon(const BackendConfig& config) {
    if (config.iconRgba.empty() || config.iconWidth <= 0 || config.iconHeight <= 0 ||
        config.iconRgba.size() != size_t(config.iconWidth) * size_t(config.iconHeight) * 4)
        return;
    // SDL copies the pixels; the surface only borrows them for the call.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(config.iconRgba.data()), config.iconWidth,
                                           config.iconHeight, 32, config.iconWidth * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void SdlBackend::close() {
    audio_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    initialised_ = false;
    reapChildren();
}

void SdlBackend::setWindowSize(int w, int h) {
    width_ = w;
    height_ = h;
    if (!window_) return;
    if (!headless_) {
        SDL_SetWindowSize(window_, w, h);
        return;
    }
    // The offscreen driver's surface keeps the size it was made with: a new
    // window of the new size takes over the same context (and so every
    // texture and shader made so far).
    SDL_Window* bigger = SDL_CreateWindow(title_.c_str(), 0, 0, w, h, SDL_GetWindowFlags(window_));
    if (!bigger || SDL_GL_MakeCurrent(bigger, context_) != 0) {
        logWarn("backend: cannot resize the offscreen window: %s", SDL_GetError());
        if (bigger) SDL_DestroyWindow(bigger);
        SDL_GL_MakeCurrent(window_, context_);
        return;
    }
    SDL_DestroyWindow(window_);
    window_ = bigger;
}

// Fullscreen is asked of the window manager, which sizes the window to the
// display. Without one (a bare X server) nobody would: the window itself
// drops its border and covers its display, and goes back the same way.
void SdlBackend::setFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (coveringByHand_ || (on && !HasWindowManager(window_))) {
        if (on) {
            SDL_Rect display;
            const int index = SDL_GetWindowDisplayIndex(window_);
            if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0) {
                logWarn("backend: cannot switch fullscreen: %s", SDL_GetError());
                return;
            }
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, display.x, display.y);
            SDL_SetWindowSize(window_, display.w, display.h);
            SDL_RaiseWindow(window_);
            coveringByHand_ = true;
        } else {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
            coveringByHand_ = false;
        }
        fullscreen_ = on;
        return;
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
    else
        logWarn("backend: cannot switch fullscreen: %s", SDL_GetError());
}

std::vector<WindowRect> SdlBackend::usableDisplayAreas() {
    std::vector<WindowRect> areas;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) != 0 || r.w <= 0 || r.h <= 0) continue;
        WindowRect area;
        area.x = r.x;
        area.y = r.y;
        area.w = r.w;
        area.h = r.h;
        areas.push_back(area);
    }
    return areas;
}

// ---------------------------------------------------------------------------
// The loop
// ---------------------------------------------------------------------------

double SdlBackend::frameRate() const {
    if (maxFps_ > 0) return maxFps_;
    SDL_DisplayMode mode;
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return kDefaultFps;
}

// Vsync paces the swap where it works; where it does not (Xvfb, some
// compositors and virtual machines) the loop sleeps out the rest of each
// frame, so it never runs faster than the display. Hidden or minimised
// nothing is drawn (the step presents nothing then) and the loop only waits.
void SdlBackend::runLoop(std::function<bool()> step) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point due = Clock::now();
    while (step()) {
        if (minimized_) {
            SDL_WaitEventTimeout(nullptr, kHiddenWakeMs);
            due = Clock::now();
            continue;
        }
        const auto interval =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / frameRate()));
        due += interval;
        const Clock::time_point now = Clock::now();
        if (due - now > std::chrono::duration<double>(kMinSleepSeconds)) std::this_thread::sleep_until(due);
        // Far behind (a stall, a slow frame): start counting afresh instead
        // of rushing frames to catch up.
        if (now - due > interval) due = now;
    }
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

// SDL marks the end of one polling round, so a caller looping until false
// gets the events queued so far and the rest on its next loop (next frame).
bool SdlBackend::pollEvent(BackendEvent* event) {
    reapChildren();
    if (!initialised_) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        BackendEvent out;
        if (translate(e, &out)) {
            *event = out;
            return true;
        }
    }
    return false;
}

// A mouse position in window points to drawable pixels: on a high-density
// display the frame has more pixels than the window has points.
void SdlBackend::toDrawable(float x, float y, BackendEvent* out) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    drawableSize(&dw, &dh);
    out->x = ww > 0 ? x * float(dw) / float(ww) : x;
    out->y = wh > 0 ? y * float(dh) / float(wh) : y;
}

// Maps one SDL event to ours; false for events the engine does not use.
bool SdlBackend::translate(const SDL_Event& e, BackendEvent* out) {
    switch (e.type) {
        case SDL_QUIT:
            out->type = BackendEventType::CloseRequested;
            return true;
        case SDL_DROPFILE:
            // SDL hands the path over: it is ours to free.
            if (!e.drop.file) return false;
            out->type = BackendEventType::FileDropped;
            out->path = e.drop.file;
            SDL_free(e.drop.file);
            return true;

        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            out->type = e.type == SDL_MOUSEBUTTONDOWN ? BackendEventType::PointerDown : BackendEventType::PointerUp;
            toDrawable(float(e.button.x), float(e.button.y), out);
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) return false;
            out->type = BackendEventType::PointerMove;
            toDrawable(float(e.motion.x), float(e.motion.y), out);
            return true;

        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.type == SDL_FINGERDOWN) {
                if (fingerDown_) return false;  // a second finger is ignored
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
                out->type = BackendEventType::PointerDown;
            } else {
                if (!fingerDown_ || e.tfinger.fingerId != finger_) return false;
                if (e.type == SDL_FINGERUP) {
                    fingerDown_ = false;
                    out->type = BackendEventType::PointerUp;
                } else {
                    out->type = BackendEventType::PointerMove;
                }
            }
            // Finger positions are 0..1 across the window.
            int w = width_, h = height_;
            drawableSize(&w, &h);
            out->x = e.tfinger.x * float(w);
            out->y = e.tfinger.y * float(h);
            return true;
        }

        case SDL_MOUSEWHEEL: {
            // One notch turns one page: up is back, down is forward.
            int dy = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
            if (dy == 0) return false;
            out->type = dy > 0 ? BackendEventType::KeyPageBack : BackendEventType::KeyPageForward;
            return true;
        }

        case SDL_KEYDOWN: {
            if (e.key.repeat) return false;
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_ESCAPE || k == SDLK_AC_BACK || k == SDLK_BACKSPACE) {
                out->type = BackendEventType::KeyBack;
                return true;
            }
            if (k == SDLK_LEFT || k == SDLK_RIGHT) {
                out->type = k == SDLK_LEFT ? BackendEventType::KeyPageBack : BackendEventType::KeyPageForward;
                return true;
            }
            if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))) {
                out->type = BackendEventType::ToggleFullscreen;
                return true;
            }
            return false;
        }

        case SDL_APP_WILLENTERBACKGROUND:
            if (minimized_) return false;
            minimized_ = true;
            out->type = BackendEventType::Minimized;
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            if (!minimized_) return false;
            minimized_ = false;
            out->type = BackendEventType::Restored;
            return true;

        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out->type = BackendEventType::Resized;
                    drawableSize(&out->w, &out->h);
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // Only the change is reported, not every repeat of it.
                    if (minimized_) return false;
                    minimized_ = true;
                    out->type = BackendEventType::Minimized;
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (!minimized_) return false;
                    minimized_ = false;
                    out->type = BackendEventType::Restored;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out->type = BackendEventType::FocusGained;
                    return true;
                case SDL_WINDOWEVENT_CLOSE:
                    out->type = BackendEventType::CloseRequested;
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------
// Browser
// ---------------------------------------------------------------------------

bool SdlBackend::openUrl(const std::string& url) {
    if (!IsSafeWebAddress(url)) {
        logWarn("backend: refusing to open \"%s\"", url.c_str());
        return false;
    }
    // Started directly (no shell), so nothing in the URL is interpreted.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {&program[0], &argument[0], nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        logWarn("backend: cannot start xdg-open (error %d)", rc);
        return false;
    }
    children_.push_back(pid);
    return true;
}

// Collects finished browser launchers so they leave no zombies.
void SdlBackend::reapChildren() {
    for (size_t i = 0; i < children_.size();) {
        int status = 0;
        const pid_t r = waitpid(children_[i], &status, WNOHANG);
        if (r == children_[i] || r < 0)
            children_.erase(children_.begin() + long(i));
        else
            ++i;
    }
}

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }
std::unique_ptr<Backend> CreatePlatformBackend() { return CreateSdlBackend(); }

}  // namespace bf
