// session.cpp - one run of the program: opening the backend and the store,
// the application's lifecycle (launch, background, foreground, relaunch,
// shutdown), the frame loop and the input it passes on.
#include "engine/automation/session.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/audio/audio.h"
#include "engine/automation/script.h"
#include "engine/automation/script_commands.h"
#include "engine/core/clock.h"
#include "engine/core/design_size.h"
#include "engine/core/files.h"
#include "engine/core/image.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/platform/web_page.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/node.h"
#include "engine/store/store.h"

namespace bf {

namespace {

// Where the window's size and place are remembered.
constexpr const char* kWindowFile = "window.txt";
// With --verbose the window's frame rate is logged this often (seconds).
constexpr double kFrameRateLogSeconds = 10.0;
// Longest frame the interactive loop passes on (a stall must not make every
// timer jump).
constexpr float kMaxFrameDt = 0.25f;

// Set by SIGINT/SIGTERM.
volatile std::sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int) { g_stopSignal = 1; }

}  // namespace

void InstallStopSignalHandlers() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------

Session::Session(Application& app, SessionOptions options, std::unique_ptr<Backend> backend)
    : app_(app), options_(std::move(options)), backend_(std::move(backend)) {
    setLogProgramName(app_.name);
    commands_ = EngineScriptCommands(*this);
    for (ScriptCommand& c : app_.automationCommands()) commands_.push_back(std::move(c));
    dumpSink_ = [](const std::string& s) {
        std::fwrite(s.data(), 1, s.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

Session::~Session() {
    if (started_) shutdown();
}

// The window's size and place from the last run, for the backend to keep
// while it still fits a display.
static void ReadWindowPlacement(const std::string& path, BackendConfig* c) {
    std::ifstream in(path);
    int x, y, w, h;
    if (in >> x >> y >> w >> h && w >= 64 && h >= 64 && w <= 16384 && h <= 16384) {
        c->hasRemembered = true;
        c->remembered.x = x;
        c->remembered.y = y;
        c->remembered.w = w;
        c->remembered.h = h;
    }
}

bool Session::start(std::string* error) {
    // Without its pictures and shaders the game would show a black window:
    // it says what is missing instead, before anything opens.
    if (!files::haveResources(error)) return false;
    if (!backend_) backend_ = CreatePlatformBackend();
    // Without its data folder nothing the player does could be kept: the
    // session does not start (and leaves no folder behind).
    if (!files::setDataDir(options_.dataDir.empty() ? backend_->defaultDataDir(app_.name) : options_.dataDir, error))
        return false;
    if (options_.haveClock) {
        clock::set(options_.clock);
    } else if (options_.headless) {
        // Headless runs are reproducible: the clock moves only with frames.
        clock::set(clock::now());
    }
    setClock_ = options_.haveClock || options_.headless;
    // Headless runs are reproducible: a background load completes at the next
    // frame, however long the decoding takes.
    if (options_.headless) TextureCache::shared().setAsyncCompletionPolls(1);
    Director::shared().setDrawing(!options_.noDraw);

    BackendConfig config;
    config.title = app_.windowTitle;
    config.headless = options_.headless;
    config.fullscreen = options_.fullscreen;
    if (options_.width > 0) {
        config.width = options_.width;
        config.height = options_.height;
    } else if (!options_.headless) {
        // A 9:16 window that fits the display, or the last run's while it still fits one.
        config.fitToDisplays = true;
        ReadWindowPlacement(files::dataDir() + "/" + kWindowFile, &config);
    }
    config.maxFps = options_.fps;
    // The icon is the desktop build's (a browser page has none of its own).
    if (!app_.windowIcon.empty()) {
        const std::string icon = files::fullPath(app_.windowIcon);
        if (!icon.empty() && !ReadPng(icon, &config.iconRgba, &config.iconWidth, &config.iconHeight))
            logWarn("no window icon: cannot read %s", icon.c_str());
    }
    if (!backend_->open(config, error)) return false;
    // Where files alone are not durable (the browser), every flush is
    // followed by copying the data folder to durable storage.
    Store::shared().setFlushListener([this] { backend_->persistData(); });
    Renderer::shared().setGLAvailable(backend_->hasGL());
    Audio::shared().attach(&backend_->audio());
    // Headless, nothing may open outside the game.
    SetWebPageBackend(options_.headless ? nullptr : backend_.get());
    int fw = 0, fh = 0;
    backend_->drawableSize(&fw, &fh);
    Director::shared().setFrameSize(fw, fh);
    if (options_.haveSeed) seed(options_.seed);
    launch();
    started_ = true;
    running_ = true;
    return true;
}

// Opens the store and runs the application's launch hook.
void Session::launch() {
    setLogFile(files::dataDir() + "/" + app_.name + ".log");
    Store::shared().open(files::dataDir() + "/" + kStoreFileName);
    Director::shared().startAnimation();
    app_.headless = options_.headless;
    app_.applicationDidFinishLaunching();
    inBackground_ = false;
}

void Session::shutdown() {
    if (!started_) return;
    started_ = false;
    if (!inBackground_) app_.applicationDidEnterBackground();
    Store::shared().flush();
    if (!options_.headless) saveWindowPlacement();
    Audio::shared().stopMusic();
    Audio::shared().stopAllEffects();
    dropScenes();
    Store::shared().close();
    Store::shared().setFlushListener(nullptr);
    Audio::shared().attach(nullptr);
    SetWebPageBackend(nullptr);
    Renderer::shared().setGLAvailable(false);  // the context goes with the window
    backend_->close();
    // The wall clock is the system's again, as the next program (or the next
    // session in the same process) finds it.
    if (setClock_) clock::useSystem();
    setClock_ = false;
    running_ = false;
}

void Session::saveWindowPlacement() {
    if (backend_->isFullscreen()) return;
    // A copy refused on a save another copy has open leaves everything of
    // that copy's alone, its window's place too.
    if (Store::shared().openReport().status == Store::OpenStatus::Locked) return;
    int x, y, w, h;
    backend_->windowPlacement(&x, &y, &w, &h);
    std::ofstream out(files::dataDir() + "/" + kWindowFile);
    out << x << " " << y << " " << w << " " << h << "\n";
}

void Session::seed(uint32_t seed) {
    srand48(long(seed));
    std::srand(seed);
    app_.seedRandom(seed);
}

void Session::background() {
    if (inBackground_) return;
    // A touch under way when the app leaves is cancelled, as the phone does:
    // its end, after the return, completes no tap.
    EventDispatcher::shared().cancelTouch();
    pointerDown_ = false;
    inBackground_ = true;
    app_.applicationDidEnterBackground();
}

void Session::foreground() {
    if (!inBackground_) return;
    inBackground_ = false;
    app_.applicationWillEnterForeground();
}

void Session::focusGained() {
    // Coming back from the background is the foreground hook's business.
    if (inBackground_) return;
    app_.applicationDidGainFocus();
}

void Session::resize(int w, int h) {
    backend_->setWindowSize(w, h);
    followDrawableSize();
}

void Session::followDrawableSize() {
    int w = 0, h = 0;
    backend_->drawableSize(&w, &h);
    const Size frame = Director::shared().getFrameSize();
    if (float(w) != frame.width || float(h) != frame.height) Director::shared().setFrameSize(w, h);
}

void Session::dropFile(const std::string& path) { app_.applicationDidReceiveFile(path); }

void Session::exportFile() {
    const std::string path = app_.applicationExportFile();
    if (path.empty()) return;
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!backend_->offerFile(path, name)) logWarn("session: the exported file %s cannot be offered", path.c_str());
}

void Session::restart(bool hard) {
    app_.relaunchRequested = false;
    if (hard) {
        // A killed process: no hook, and what was not flushed is gone.
        Store::shared().close();
    } else {
        if (!inBackground_) app_.applicationDidEnterBackground();
        Store::shared().flush();
        Store::shared().close();
    }
    Audio::shared().stopMusic();
    Audio::shared().stopAllEffects();
    dropScenes();
    pointerDown_ = false;
    app_.applicationWillRelaunch();
    launch();
}

void Session::dropScenes() {
    app_.applicationWillDropScenes();
    TextureCache::shared().dropAsyncCallbacks();
    Director::shared().reset();
    EventDispatcher::shared().removeAllListeners();
    if (Node::liveCount() != 0) logError("%d nodes outlive the scene graph", Node::liveCount());
}

// ---------------------------------------------------------------------------
// Frames and input
// ---------------------------------------------------------------------------

void Session::frame(float dt) {
    if (clock::isManual()) clock::advance(dt);
    if (Director::shared().isAnimating()) Director::shared().mainLoop(dt);
    // The sounds' clock moves with the game's: voices age, fades move on.
    Audio::shared().update(dt);
    if (app_.relaunchRequested) {
        restart(false);
        return;
    }
    // A new scene is a quiet point: the save's log moves into the main file.
    if (Director::shared().getRunningScene() != lastScene_) {
        lastScene_ = Director::shared().getRunningScene();
        Store::shared().quietPoint(false);
    }
    if (Director::shared().isEndRequested()) {
        // The game asked to quit (e.g. the quit confirmation): leave through
        // the background hook.
        Director::shared().clearEndRequest();
        background();
        running_ = false;
    }
}

void Session::frames(int n) {
    // A stop signal ends a long run at the next frame, not after it.
    for (int i = 0; i < n && running_ && !g_stopSignal; ++i) frame(kFrameInterval);
}

bool Session::takesInput(const char* what) {
    if (!inBackground_) return true;
    logInfo("%s dropped: the app is in the background", what);
    return false;
}

void Session::press(Vec2 p) {
    if (!takesInput("touch")) return;
    EventDispatcher::shared().dispatchTouch(TouchPhase::Began, Director::shared().centredToWorld(p));
}

void Session::move(Vec2 p) {
    if (!takesInput("touch move")) return;
    EventDispatcher::shared().dispatchTouch(TouchPhase::Moved, Director::shared().centredToWorld(p));
}

void Session::release(Vec2 p) {
    if (!takesInput("touch release")) return;
    EventDispatcher::shared().dispatchTouch(TouchPhase::Ended, Director::shared().centredToWorld(p));
}

void Session::tap(Vec2 p) {
    press(p);
    frame(kFrameInterval);
    release(p);
    frame(kFrameInterval);
}

void Session::keyBack() { key(KeyCode::Back); }

void Session::key(KeyCode code) {
    if (!takesInput("key")) return;
    EventDispatcher::shared().dispatchKey(code, true);
    EventDispatcher::shared().dispatchKey(code, false);
}

void Session::handleEvent(const BackendEvent& e) {
    Director& d = Director::shared();
    Vec2 world;
    switch (e.type) {
        case BackendEventType::PointerDown:
            if (d.windowToWorld(Vec2(e.x, e.y), &world) && takesInput("touch")) {
                pointerDown_ = true;
                EventDispatcher::shared().dispatchTouch(TouchPhase::Began, world);
            }
            break;
        case BackendEventType::PointerMove:
            if (pointerDown_) {
                d.windowToWorld(Vec2(e.x, e.y), &world);
                EventDispatcher::shared().dispatchTouch(TouchPhase::Moved, world);
            }
            break;
        case BackendEventType::PointerUp:
            if (pointerDown_) {
                pointerDown_ = false;
                d.windowToWorld(Vec2(e.x, e.y), &world);
                EventDispatcher::shared().dispatchTouch(TouchPhase::Ended, world);
            }
            break;
        case BackendEventType::PointerCancel:
            pointerDown_ = false;
            EventDispatcher::shared().cancelTouch();
            break;
        case BackendEventType::KeyBack:
            keyBack();
            break;
        case BackendEventType::KeyPageBack:
            key(KeyCode::PageBack);
            break;
        case BackendEventType::KeyPageForward:
            key(KeyCode::PageForward);
            break;
        case BackendEventType::ToggleFullscreen:
            backend_->setFullscreen(!backend_->isFullscreen());
            followDrawableSize();
            break;
        case BackendEventType::Resized:
            d.setFrameSize(e.w, e.h);
            break;
        case BackendEventType::Minimized:
            background();
            break;
        case BackendEventType::Restored:
            foreground();
            break;
        case BackendEventType::FocusGained:
            focusGained();
            break;
        case BackendEventType::CloseRequested:
            background();
            running_ = false;
            break;
        case BackendEventType::FileDropped:
            dropFile(e.path);
            break;
        case BackendEventType::ExportRequested:
            exportFile();
            break;
        case BackendEventType::None:
            break;
    }
}

int Session::runInteractive() {
    backend_->setAutomationHandler([this](const std::string& line) { return executeFromOutside(line); });
    double last = backend_->monotonicSeconds();
    // Frames presented since `countedSince`, for the verbose frame-rate line.
    double countedSince = last;
    int presented = 0;
    backend_->runLoop([this, last, countedSince, presented]() mutable {
        BackendEvent e;
        while (backend_->pollEvent(&e)) handleEvent(e);
        if (g_stopSignal) {
            background();
            running_ = false;
        }
        if (!running_) return false;
        const double now = backend_->monotonicSeconds();
        const float dt = std::min(float(now - last), kMaxFrameDt);
        last = now;
        // Hidden or minimised: no frames and nothing presented; the backend
        // waits for the restore.
        if (inBackground_) {
            countedSince = now;
            presented = 0;
            return true;
        }
        followDrawableSize();
        frame(dt);
        backend_->present();
        ++presented;
        if (now - countedSince >= kFrameRateLogSeconds) {
            if (isLogVerbose())
                logInfo("window: %d frames in %.1f s (%.1f a second)", presented, now - countedSince,
                        double(presented) / (now - countedSince));
            countedSince = now;
            presented = 0;
        }
        return true;
    });
    backend_->setAutomationHandler(nullptr);
    return 0;
}

std::string Session::executeFromOutside(const std::string& line) {
    std::vector<std::string> output;
    auto sink = std::move(dumpSink_);
    dumpSink_ = [&output](const std::string& s) { output.push_back(s); };
    std::string error;
    const bool ok = execute(line, &error);
    dumpSink_ = std::move(sink);
    std::string json = std::string("{\"ok\":") + (ok ? "true" : "false") + ",\"error\":" + JsonString(error);
    json += ",\"output\":[";
    for (size_t i = 0; i < output.size(); ++i) json += (i ? "," : "") + JsonString(output[i]);
    return json + "]}";
}

// ---------------------------------------------------------------------------
// Scripts
// ---------------------------------------------------------------------------

bool Session::execute(const std::string& line, std::string* error) { return ExecuteScriptLine(commands_, line, error); }

int Session::runScript(std::istream& in, const std::string& name) {
    return RunScript(commands_, in, name, [this] { return running_ && !g_stopSignal; });
}

bool Session::writeDump(const std::string& json, const std::string& file, std::string* error) {
    if (file.empty()) {
        dumpSink_(json);
        return true;
    }
    std::ofstream out(file);
    out << json << "\n";
    out.close();
    if (!out) {
        *error = "dump: cannot write '" + file + "'";
        return false;
    }
    return true;
}

}  // namespace bf
