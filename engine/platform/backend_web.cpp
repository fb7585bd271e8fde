// backend_web.cpp - the platform backend in a browser page (built with
// emscripten): the page's canvas with a WebGL 1 context (the GL ES 2.0
// renderer as it is), mouse and touch on the canvas, the page's visibility
// and pagehide as background/foreground, Escape and the browser's back
// gesture as the back key, every size change of the canvas (a resize, a
// turned phone, a new pixel ratio) as a Resized event, the animation frames
// as the loop, Web Audio, the save folder kept in IndexedDB
// (backend_web_pre.js mounts it; persistData copies it back), the page
// menu's import (a dropped file) and export (a download), web pages opened in
// a new tab, and the page's test hooks into the automation interface
// (window.Module.bf.run(line)).
//
// One touch counts once: the first finger down is followed until it lifts,
// other fingers are ignored, and touches are not turned into mouse events.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <ctime>
#include <deque>

#include "engine/core/log.h"
#include "engine/platform/backend.h"
#include "engine/platform/backend_internal.h"

namespace bf {

namespace {

constexpr const char* kCanvas = "#canvas";
// The save folder: backend_web_pre.js mounts it on IndexedDB before main().
constexpr const char* kDataDir = "/data";
constexpr int kLeftButton = 0;

class WebBackend;
WebBackend* g_backend = nullptr;  // the page has one canvas and one backend

class WebBackend : public Backend {
public:
    WebBackend() { g_backend = this; }
    ~WebBackend() override {
        close();
        if (g_backend == this) g_backend = nullptr;
    }

    bool open(const BackendConfig& config, std::string* error) override;
    void close() override;
    bool hasGL() const override { return context_ > 0; }

    bool pollEvent(BackendEvent* event) override;
    // The browser shows the frame when the animation frame callback returns.
    void present() override {}
    void drawableSize(int* w, int* h) const override {
        *w = width_;
        *h = height_;
    }

    void setFullscreen(bool on) override;
    bool isFullscreen() const override {
        EmscriptenFullscreenChangeEvent s;
        return emscripten_get_fullscreen_status(&s) == EMSCRIPTEN_RESULT_SUCCESS && s.isFullscreen;
    }
    void windowPlacement(int* x, int* y, int* w, int* h) const override {
        *x = *y = 0;
        *w = width_;
        *h = height_;
    }

    double monotonicSeconds() const override { return emscripten_get_now() / 1000.0; }
    int64_t wallClockSeconds() const override { return int64_t(std::time(nullptr)); }
    std::string defaultDataDir(const std::string& programName) const override { return kDataDir; }

    bool openUrl(const std::string& url) override;
    bool offerFile(const std::string& path, const std::string& name) override;
    AudioDevice& audio() override {
        if (!audio_) audio_ = CreateWebAudioDevice();
        return *audio_;
    }

    void runLoop(std::function<bool()> step) override;
    void persistData() override {
        EM_ASM({
            if (Module.bf) Module.bf.persist();
        });
    }
    void setAutomationHandler(AutomationHandler handler) override { automation_ = std::move(handler); }

    std::string runAutomation(const std::string& line) {
        if (!automation_) return "{\"ok\":false,\"error\":\"the game is not running\",\"output\":[]}";
        return automation_(line);
    }

    // From the page (backend_web_pre.js): a file picked in its menu, its
    // export entry, the page being closed or put away.
    void filePicked(const std::string& path) {
        BackendEvent e;
        e.type = BackendEventType::FileDropped;
        e.path = path;
        events_.push_back(e);
    }
    void exportAsked() {
        BackendEvent e;
        e.type = BackendEventType::ExportRequested;
        events_.push_back(e);
    }
    // The page is being hidden or left: the background event is handled at
    // once (no animation frame may come), so the store flushes now.
    void leaveNow();

private:
    static void Frame(void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL OnResize(int type, const EmscriptenUiEvent* e, void* self);
    static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static const char* OnBeforeUnload(int type, const void* reserved, void* self);

    // Sizes the canvas's pixels to its CSS size times the device pixel ratio.
    void fitCanvas();
    // Measures the canvas again; a new size is a Resized event.
    void checkSize();
    void pushPointer(BackendEventType type, double cssX, double cssY);

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::unique_ptr<AudioDevice> audio_;
    std::deque<BackendEvent> events_;
    std::function<bool()> step_;
    AutomationHandler automation_;
    int width_ = 0, height_ = 0;
    double pixelRatio_ = 1;
    bool hidden_ = false;
    bool mouseDown_ = false;
    bool touchDown_ = false;
    long touchId_ = 0;
};

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

bool WebBackend::open(const BackendConfig& config, std::string* error) {
    close();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_TRUE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    attrs.enableExtensionsByDefault = EM_TRUE;
    context_ = emscripten_webgl_create_context(kCanvas, &attrs);
    if (context_ <= 0) {
        if (error) *error = "this browser gives the page no WebGL context";
        context_ = 0;
        return false;
    }
    emscripten_webgl_make_context_current(context_);
    fitCanvas();

    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnResize);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    emscripten_set_beforeunload_callback(this, OnBeforeUnload);
    // The browser's back gesture: one history entry of our own is kept on
    // top, and going back from it counts as the back key.
    EM_ASM({
        if (!Module.bf) return;
        Module.bf.watchBack();
        Module.bf.watchSize(Module.canvas);
        Module.bf.watchLeave();
    });

    hidden_ = false;
    mouseDown_ = touchDown_ = false;
    audio_ = CreateWebAudioDevice();
    // Info lines go to the console's debug level, which the browser shows
    // only when asked (its "Verbose" level): all of them are sent.
    setLogVerbose(true);
    logInfo("backend: browser canvas %dx%d pixels (device pixel ratio %.2f)", width_, height_, pixelRatio_);
    return true;
}

void WebBackend::close() {
    audio_.reset();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
    context_ = 0;
    events_.clear();
}

void WebBackend::fitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    pixelRatio_ = emscripten_get_device_pixel_ratio();
    if (!(pixelRatio_ > 0)) pixelRatio_ = 1;
    width_ = std::max(1, int(std::lround(cssW * pixelRatio_)));
    height_ = std::max(1, int(std::lround(cssH * pixelRatio_)));
    emscripten_set_canvas_element_size(kCanvas, width_, height_);
}

void WebBackend::checkSize() {
    const int oldW = width_, oldH = height_;
    fitCanvas();
    if (width_ == oldW && height_ == oldH) return;
    logInfo("backend: canvas now %dx%d pixels (device pixel ratio %.2f)", width_, height_, pixelRatio_);
    BackendEvent out;
    out.type = BackendEventType::Resized;
    out.w = width_;
    out.h = height_;
    events_.push_back(out);
}

void WebBackend::setFullscreen(bool on) {
    if (on == isFullscreen()) return;
    if (on)
        emscripten_request_fullscreen(kCanvas, EM_TRUE);
    else
        emscripten_exit_fullscreen();
}

// ---------------------------------------------------------------------------
// The loop
// ---------------------------------------------------------------------------

void WebBackend::runLoop(std::function<bool()> step) {
    step_ = std::move(step);
    // The page's animation frames from now on; this call unwinds its
    // caller's stack (whose memory stays as it was) and never returns.
    emscripten_set_main_loop_arg(Frame, this, 0, EM_TRUE);
}

void WebBackend::Frame(void* self) {
    auto* b = static_cast<WebBackend*>(self);
    if (b->step_ && !b->step_()) {
        b->step_ = nullptr;
        emscripten_cancel_main_loop();
    }
}

void WebBackend::leaveNow() {
    if (hidden_) return;
    hidden_ = true;
    BackendEvent e;
    e.type = BackendEventType::Minimized;
    events_.push_back(e);
    if (step_) step_();
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

bool WebBackend::pollEvent(BackendEvent* event) {
    // A size change noted by the page, or a new pixel ratio (the page zoomed,
    // the window moved to another screen).
    const bool resized = EM_ASM_INT({ return Module.bf ? Module.bf.takeSizeChange() : 0; });
    if (resized || emscripten_get_device_pixel_ratio() != pixelRatio_) checkSize();
    const int backPresses = EM_ASM_INT({ return Module.bf ? Module.bf.takeBackPresses() : 0; });
    for (int i = 0; i < backPresses; ++i) {
        BackendEvent e;
        e.type = BackendEventType::KeyBack;
        events_.push_back(e);
    }
    if (events_.empty()) return false;
    *event = events_.front();
    events_.pop_front();
    return true;
}

void WebBackend::pushPointer(BackendEventType type, double cssX, double cssY) {
    BackendEvent e;
    e.type = type;
    e.x = float(cssX * pixelRatio_);
    e.y = float(cssY * pixelRatio_);
    events_.push_back(e);
}

EM_BOOL WebBackend::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* b = static_cast<WebBackend*>(self);
    // Window-wide move and up events are placed relative to the canvas,
    // which fills the page from its top-left corner.
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != kLeftButton || b->touchDown_) return EM_FALSE;
            b->mouseDown_ = true;
            b->pushPointer(BackendEventType::PointerDown, double(e->targetX), double(e->targetY));
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (!b->mouseDown_) return EM_FALSE;
            b->pushPointer(BackendEventType::PointerMove, double(e->clientX), double(e->clientY));
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (!b->mouseDown_ || e->button != kLeftButton) return EM_FALSE;
            b->mouseDown_ = false;
            b->pushPointer(BackendEventType::PointerUp, double(e->clientX), double(e->clientY));
            return EM_TRUE;
        default:
            return EM_FALSE;
    }
}

EM_BOOL WebBackend::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* b = static_cast<WebBackend*>(self);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (b->touchDown_ || b->mouseDown_) continue;  // a second finger is ignored
            b->touchDown_ = true;
            b->touchId_ = t.identifier;
            b->pushPointer(BackendEventType::PointerDown, double(t.targetX), double(t.targetY));
        } else if (b->touchDown_ && t.identifier == b->touchId_) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                b->pushPointer(BackendEventType::PointerMove, double(t.targetX), double(t.targetY));
            } else if (type == EMSCRIPTEN_EVENT_TOUCHEND) {
                b->touchDown_ = false;
                b->pushPointer(BackendEventType::PointerUp, double(t.targetX), double(t.targetY));
            } else {
                b->touchDown_ = false;
                BackendEvent c;
                c.type = BackendEventType::PointerCancel;
                b->events_.push_back(c);
            }
        }
    }
    // Handled here: the browser makes no mouse events of these touches and
    // does not scroll or zoom the page.
    return EM_TRUE;
}

EM_BOOL WebBackend::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    auto* b = static_cast<WebBackend*>(self);
    const std::string key = e->key;
    if (key != "Escape" && key != "Backspace") return EM_FALSE;
    if (!e->repeat) {
        BackendEvent out;
        out.type = BackendEventType::KeyBack;
        b->events_.push_back(out);
    }
    return EM_TRUE;
}

EM_BOOL WebBackend::OnResize(int type, const EmscriptenUiEvent* e, void* self) {
    static_cast<WebBackend*>(self)->checkSize();
    return EM_FALSE;
}

EM_BOOL WebBackend::OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto* b = static_cast<WebBackend*>(self);
    if (e->hidden) {
        b->leaveNow();
    } else if (b->hidden_) {
        b->hidden_ = false;
        BackendEvent out;
        out.type = BackendEventType::Restored;
        b->events_.push_back(out);
    }
    return EM_FALSE;
}

const char* WebBackend::OnBeforeUnload(int type, const void* reserved, void* self) {
    static_cast<WebBackend*>(self)->leaveNow();
    return nullptr;  // no "leave this page?" question
}

// ---------------------------------------------------------------------------
// Web pages
// ---------------------------------------------------------------------------

bool WebBackend::openUrl(const std::string& url) {
    if (!IsSafeWebAddress(url)) {
        logWarn("backend: refusing to open \"%s\"", url.c_str());
        return false;
    }
    // A new tab that cannot reach back into the game's page; null when the
    // browser blocks it.
    // clang-format off
    const int opened = EM_ASM_INT({
        var tab = window.open(UTF8ToString($0), '_blank');
        if (!tab) return 0;
        tab.opener = null;
        return 1;
    }, url.c_str());
    // clang-format on
    return opened != 0;
}

bool WebBackend::offerFile(const std::string& path, const std::string& name) {
    // clang-format off
    return EM_ASM_INT({
        return Module.bf && Module.bf.offer(UTF8ToString($0), UTF8ToString($1)) ? 1 : 0;
    }, path.c_str(), name.c_str()) != 0;
    // clang-format on
}

}  // namespace

std::unique_ptr<Backend> CreateWebBackend() { return std::make_unique<WebBackend>(); }
std::unique_ptr<Backend> CreatePlatformBackend() { return CreateWebBackend(); }

}  // namespace bf

// The page's test hook: runs one automation line, returns its JSON result
// (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* bf_automation(const char* line) {
    static std::string result;
    result = bf::g_backend ? bf::g_backend->runAutomation(line ? line : "")
                           : "{\"ok\":false,\"error\":\"no backend\",\"output\":[]}";
    return result.c_str();
}

// The page menu and the page's life (backend_web_pre.js).
extern "C" EMSCRIPTEN_KEEPALIVE void bf_page_file_picked(const char* path) {
    if (bf::g_backend && path) bf::g_backend->filePicked(path);
}
extern "C" EMSCRIPTEN_KEEPALIVE void bf_page_export() {
    if (bf::g_backend) bf::g_backend->exportAsked();
}
extern "C" EMSCRIPTEN_KEEPALIVE void bf_page_leaving() {
    if (bf::g_backend) bf::g_backend->leaveNow();
}
