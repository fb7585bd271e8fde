// session.cpp - command line, lifecycle, frame loop and the script interpreter
// of the automation interface.
#include "engine/automation/session.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/automation/inspect.h"
#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/image.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"

namespace bf {

// Where the window's size and place are remembered.
static const char* kWindowFile = "window.txt";
// Set by SIGINT/SIGTERM: the loop then leaves as if the window was closed,
// through the background hook, so nothing unflushed is lost.
static volatile std::sig_atomic_t g_stopSignal = 0;
static void OnStopSignal(int) { g_stopSignal = 1; }

// Longest frame the interactive loop passes on (a stall must not make every
// timer jump).
static constexpr float kMaxFrameDt = 0.25f;

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------

std::string SessionUsage() {
    return "usage: brassfern [options]\n"
           "  --headless           draw offscreen (no window); needs --script\n"
           "  --data-dir DIR       where saves live (default: $XDG_DATA_HOME/brassfern)\n"
           "  --size WxH           window size in pixels (headless default 640x1136)\n"
           "  --fullscreen         start in fullscreen (F11 or Alt+Enter toggles)\n"
           "  --seed N             seed every random source of the game\n"
           "  --clock EPOCH        set the wall clock (epoch seconds) at start\n"
           "  --script FILE|-      run automation commands from FILE or standard input\n"
           "  --help               show this text\n";
}

static bool ParseInt64(const std::string& s, int64_t* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

static bool ParseDouble(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool ParseSessionArgs(int argc, char** argv, SessionOptions* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string* v) {
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            *v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o->headless = true;
        } else if (a == "--fullscreen") {
            o->fullscreen = true;
        } else if (a == "--help" || a == "-h") {
            o->help = true;
        } else if (a == "--data-dir") {
            if (!value(&v)) return false;
            if (v.empty()) {
                *error = "--data-dir needs a folder";
                return false;
            }
            o->dataDir = v;
        } else if (a == "--size") {
            if (!value(&v)) return false;
            const size_t x = v.find('x');
            int64_t w = 0, h = 0;
            if (x == std::string::npos || !ParseInt64(v.substr(0, x), &w) || !ParseInt64(v.substr(x + 1), &h) ||
                w < 64 || h < 64 || w > 16384 || h > 16384) {
                *error = "--size wants WxH in pixels (64..16384), got '" + v + "'";
                return false;
            }
            o->width = int(w);
            o->height = int(h);
        } else if (a == "--seed") {
            if (!value(&v)) return false;
            int64_t s = 0;
            if (!ParseInt64(v, &s) || s < 0 || s > 0xFFFFFFFFll) {
                *error = "--seed wants a number from 0 to 4294967295, got '" + v + "'";
                return false;
            }
            o->haveSeed = true;
            o->seed = uint32_t(s);
        } else if (a == "--clock") {
            if (!value(&v)) return false;
            int64_t c = 0;
            if (!ParseInt64(v, &c) || c < 0) {
                *error = "--clock wants epoch seconds, got '" + v + "'";
                return false;
            }
            o->haveClock = true;
            o->clock = c;
        } else if (a == "--script") {
            if (!value(&v)) return false;
            if (v.empty()) {
                *error = "--script needs a file or -";
                return false;
            }
            o->script = v;
        } else {
            *error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (o->headless && o->script.empty() && !o->help) {
        *error = "--headless needs --script FILE|-";
        return false;
    }
    return true;
}

int RunMain(Application& app, int argc, char** argv) {
    SessionOptions options;
    std::string error;
    if (!ParseSessionArgs(argc, argv, &options, &error)) {
        std::fprintf(stderr, "brassfern: %s\n\n%s", error.c_str(), SessionUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(SessionUsage().c_str(), stdout);
        return 0;
    }
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    Session session(app, options);
    if (!session.start(&error)) {
        std::fprintf(stderr, "brassfern: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    if (!options.script.empty()) {
        if (options.script == "-") {
            status = session.runScript(std::cin, "-");
        } else {
            std::ifstream in(options.script);
            if (!in) {
                std::fprintf(stderr, "brassfern: cannot read script '%s'\n", options.script.c_str());
                session.shutdown();
                return 2;
            }
            status = session.runScript(in, options.script);
        }
        if (status == 0 && !options.headless) status = session.runInteractive();
    } else {
        status = session.runInteractive();
    }
    session.shutdown();
    return status;
}

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------

Session::Session(Application& app, SessionOptions options, std::unique_ptr<Backend> backend)
    : app_(app), options_(std::move(options)), backend_(std::move(backend)) {
    dumpSink_ = [](const std::string& s) {
        std::fwrite(s.data(), 1, s.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

Session::~Session() {
    if (started_) shutdown();
}

static void ReadWindowPlacement(const std::string& path, BackendConfig* c) {
    std::ifstream in(path);
    int x, y, w, h;
    if (in >> x >> y >> w >> h && w >= 64 && h >= 64 && w <= 16384 && h <= 16384) {
        c->x = x;
        c->y = y;
        c->width = w;
        c->height = h;
    }
}

bool Session::start(std::string* error) {
    files::setDataDir(options_.dataDir.empty() ? files::defaultDataDir() : options_.dataDir);
    if (options_.haveClock) {
        clock::set(options_.clock);
    } else if (options_.headless) {
        // Headless runs are reproducible: the clock moves only with frames.
        clock::set(clock::now());
    }
    // Headless runs are reproducible: a background load completes at the next
    // frame, however long the decoding takes.
    if (options_.headless) TextureCache::shared().setAsyncCompletionPolls(1);
    if (!backend_) backend_ = CreatePlatformBackend();

    BackendConfig config;
    config.title = app_.windowTitle;
    config.headless = options_.headless;
    config.fullscreen = options_.fullscreen;
    if (options_.width > 0) {
        config.width = options_.width;
        config.height = options_.height;
    } else if (!options_.headless) {
        // Fit a 9:16 window into the display, then prefer what was remembered.
        Backend* probe = backend_.get();
        int dw = 0, dh = 0;
        probe->displaySize(&dw, &dh);
        if (dh > 0) {
            config.height = std::min(1136, dh * 9 / 10);
            config.width = config.height * 9 / 16;
        }
        ReadWindowPlacement(files::dataDir() + "/" + kWindowFile, &config);
    }
    if (!backend_->open(config, error)) return false;
    // Where files alone are not durable (the browser), every flush is
    // followed by copying the data folder to durable storage.
    Store::shared().setFlushListener([this] { backend_->persistData(); });
    Renderer::shared().setGLAvailable(backend_->hasGL());
    Audio::shared().attach(&backend_->audio());
    int fw = 0, fh = 0;
    backend_->drawableSize(&fw, &fh);
    Director::shared().setFrameSize(fw, fh);
    if (options_.haveSeed) {
        srand48(long(options_.seed));
        std::srand(options_.seed);
        app_.seedRandom(options_.seed);
    }
    launch();
    started_ = true;
    running_ = true;
    return true;
}

// Opens the store and runs the application's launch hook.
void Session::launch() {
    setLogFile(files::dataDir() + "/brassfern.log");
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
    Director::shared().reset();
    Store::shared().close();
    Store::shared().setFlushListener(nullptr);
    Audio::shared().attach(nullptr);
    backend_->close();
    running_ = false;
}

void Session::saveWindowPlacement() {
    if (backend_->isFullscreen()) return;
    int x, y, w, h;
    backend_->windowPlacement(&x, &y, &w, &h);
    std::ofstream out(files::dataDir() + "/" + kWindowFile);
    out << x << " " << y << " " << w << " " << h << "\n";
}

void Session::background() {
    if (inBackground_) return;
    inBackground_ = true;
    app_.applicationDidEnterBackground();
}

void Session::foreground() {
    if (!inBackground_) return;
    inBackground_ = false;
    app_.applicationWillEnterForeground();
}

void Session::restart(bool hard) {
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
    Director::shared().reset();
    EventDispatcher::shared().removeAllListeners();
    app_.applicationWillRelaunch();
    launch();
}

// ---------------------------------------------------------------------------
// Frames and input
// ---------------------------------------------------------------------------

void Session::frame(float dt) {
    if (clock::isManual()) clock::advance(dt);
    if (Director::shared().isAnimating()) Director::shared().mainLoop(dt);
    if (Director::shared().isEndRequested()) {
        // The game asked to quit (e.g. the quit confirmation): leave through
        // the background hook.
        Director::shared().clearEndRequest();
        background();
        running_ = false;
    }
}

void Session::frames(int n) {
    for (int i = 0; i < n && running_; ++i) frame(kFrameInterval);
}

void Session::press(Vec2 p) {
    EventDispatcher::shared().dispatchTouch(TouchPhase::Began, Director::shared().centredToWorld(p));
}

void Session::move(Vec2 p) {
    EventDispatcher::shared().dispatchTouch(TouchPhase::Moved, Director::shared().centredToWorld(p));
}

void Session::release(Vec2 p) {
    EventDispatcher::shared().dispatchTouch(TouchPhase::Ended, Director::shared().centredToWorld(p));
}

void Session::tap(Vec2 p) {
    press(p);
    frame(kFrameInterval);
    release(p);
    frame(kFrameInterval);
}

void Session::keyBack() {
    EventDispatcher::shared().dispatchKey(KeyCode::Back, true);
    EventDispatcher::shared().dispatchKey(KeyCode::Back, false);
}

void Session::handleEvent(const BackendEvent& e) {
    Director& d = Director::shared();
    Vec2 world;
    switch (e.type) {
        case BackendEventType::PointerDown:
            if (d.windowToWorld(Vec2(e.x, e.y), &world)) {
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
        case BackendEventType::ToggleFullscreen:
            backend_->setFullscreen(!backend_->isFullscreen());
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
        case BackendEventType::CloseRequested:
            background();
            running_ = false;
            break;
        case BackendEventType::None:
            break;
    }
}

int Session::runInteractive() {
    backend_->setAutomationHandler([this](const std::string& line) { return executeFromOutside(line); });
    double last = backend_->monotonicSeconds();
    backend_->runLoop([this, last]() mutable {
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
        if (inBackground_) {
            // Minimised: no frames, but stay responsive to the restore.
            backend_->present();
            return true;
        }
        frame(dt);
        backend_->present();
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
// JSON helpers
// ---------------------------------------------------------------------------

namespace {

std::string JsonVec(Vec2 v) { return "[" + JsonNumber(v.x) + "," + JsonNumber(v.y) + "]"; }

}  // namespace

// ---------------------------------------------------------------------------
// Reading the screen
// ---------------------------------------------------------------------------

static std::string DumpNode(Node* n) {
    Director& d = Director::shared();
    std::string s = "{";
    s += "\"type\":" + JsonString(n->typeName());
    s += ",\"name\":" + JsonString(n->getName());
    s += ",\"tag\":" + std::to_string(n->getTag());
    s += ",\"z\":" + std::to_string(n->getLocalZOrder());
    s += ",\"pos\":" + JsonVec(n->getPosition());
    s += ",\"world\":" + JsonVec(d.worldToCentred(n->convertToWorldSpace(n->getAnchorPointInPoints())));
    s += ",\"size\":" + JsonVec(Vec2(n->getContentSize().width, n->getContentSize().height));
    s += ",\"scale\":" + JsonVec(Vec2(n->getScaleX(), n->getScaleY()));
    s += ",\"rotation\":" + JsonNumber(n->getRotation());
    s += std::string(",\"visible\":") + (n->isVisible() ? "true" : "false");
    s += ",\"opacity\":" + std::to_string(n->getOpacity());
    const Color3B c = n->getColor();
    s += ",\"color\":[" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "]";
    if (auto* l = dynamic_cast<Label*>(n)) s += ",\"text\":" + JsonString(l->getString());
    if (auto* sp = dynamic_cast<Sprite*>(n)) s += ",\"image\":" + JsonString(sp->getImageName());
    bool enabled = true;
    if (ReportsEnabled(n, &enabled)) s += std::string(",\"enabled\":") + (enabled ? "true" : "false");
    s += ",\"children\":[";
    bool first = true;
    for (Node* c2 : n->getChildren()) {
        if (!first) s += ",";
        first = false;
        s += DumpNode(c2);
    }
    s += "]}";
    return s;
}

std::string Session::dumpTree() {
    Director& d = Director::shared();
    std::string s = "{\"stack\":[";
    bool first = true;
    for (Scene* sc : d.getSceneStack()) {
        if (!first) s += ",";
        first = false;
        s += JsonString(sc->typeName());
    }
    s += "],\"size\":" + JsonVec(Vec2(d.getVisibleSize().width, d.getVisibleSize().height));
    s += ",\"running\":";
    s += d.getRunningScene() ? DumpNode(d.getRunningScene()) : "null";
    s += ",\"overlay\":";
    s += d.getOverlay() ? DumpNode(d.getOverlay()) : "null";
    s += "}";
    return s;
}

std::string Session::dumpStore() {
    std::string s = "{";
    bool first = true;
    for (const Store::Entry& e : Store::shared().entries()) {
        if (!first) s += ",";
        first = false;
        s += JsonString(e.key) + ":";
        switch (e.kind) {
            case Store::Entry::Bool:
                s += (e.text == "1" || e.text == "true") ? "true" : "false";
                break;
            case Store::Entry::Int:
                s += e.text;
                break;
            case Store::Entry::Float:
                s += e.text;
                break;
            case Store::Entry::String:
                s += JsonString(e.text);
                break;
        }
    }
    return s + "}";
}

std::string Session::dumpAudio() {
    const Audio::MusicState m = Audio::shared().musicState();
    std::string s = "{\"music\":{";
    s += "\"file\":" + JsonString(m.file);
    s += std::string(",\"playing\":") + (m.playing ? "true" : "false");
    s += std::string(",\"looping\":") + (m.looping ? "true" : "false");
    s += std::string(",\"paused\":") + (m.paused ? "true" : "false");
    s += ",\"volume\":" + JsonNumber(m.volume);
    s += "},\"effectVolume\":" + JsonNumber(Audio::shared().effectVolume());
    s += ",\"effects\":[";
    bool first = true;
    for (const Audio::EffectStart& e : Audio::shared().takeEffectsStarted()) {
        if (!first) s += ",";
        first = false;
        s += "{\"file\":" + JsonString(e.file) + ",\"handle\":" + std::to_string(e.handle) + "}";
    }
    return s + "]}";
}

bool Session::screenshot(const std::string& path, std::string* error) {
    if (!backend_->hasGL()) {
        *error = "screenshot needs a GL context";
        return false;
    }
    Director::shared().drawScene();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!Renderer::shared().readPixels(&rgba, &w, &h)) {
        *error = "could not read the frame";
        return false;
    }
    if (!WritePng(path, rgba.data(), w, h)) {
        *error = "could not write '" + path + "'";
        return false;
    }
    return true;
}

// Every node of the shown scene and the overlay in drawing order.
static void CollectDrawn(Node* n, std::vector<Node*>* out) {
    if (!n->isVisible()) return;
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) CollectDrawn(kids[i], out);
    out->push_back(n);
    for (; i < kids.size(); ++i) CollectDrawn(kids[i], out);
}

static std::vector<Node*> DrawnNodes() {
    std::vector<Node*> all;
    if (Scene* s = Director::shared().getRunningScene()) CollectDrawn(s, &all);
    if (Node* o = Director::shared().getOverlay()) CollectDrawn(o, &all);
    return all;
}

static bool Shown(Node* n) {
    for (Node* p = n; p; p = p->getParent())
        if (!p->isVisible() || p->getOpacity() == 0) return false;
    return true;
}

std::vector<Node*> Session::findTappableText(const std::string& text, std::vector<std::string>* allShowing) {
    std::vector<Node*> touchable = EventDispatcher::shared().touchableNodesInOrder();
    std::vector<Node*> found;
    for (Node* n : DrawnNodes()) {
        auto* l = dynamic_cast<Label*>(n);
        if (!l || l->getString() != text || !Shown(n)) continue;
        bool reachable = false;
        for (Node* p = n; p && !reachable; p = p->getParent()) {
            bool enabled = true;
            if (ReportsEnabled(p, &enabled) && enabled && IsTouchTarget(p)) reachable = true;
            if (std::find(touchable.begin(), touchable.end(), p) != touchable.end()) reachable = true;
        }
        if (allShowing) {
            const Vec2 c = centreOf(n);
            allShowing->push_back(std::string(n->typeName()) + " at (" + JsonNumber(c.x) + ", " + JsonNumber(c.y) +
                                  ")" + (reachable ? "" : " (not touchable)"));
        }
        if (reachable) found.push_back(n);
    }
    return found;
}

std::vector<Node*> Session::findNodesOfType(const std::string& type) {
    std::vector<Node*> out;
    for (Node* n : DrawnNodes())
        if (type == n->typeName() && Shown(n)) out.push_back(n);
    return out;
}

Vec2 Session::centreOf(Node* n) {
    const Size s = n->getContentSize();
    return Director::shared().worldToCentred(n->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f)));
}

// ---------------------------------------------------------------------------
// Script interpreter
// ---------------------------------------------------------------------------

namespace {

// Splits a line into words; the rest of the line after the command is kept
// whole for commands whose argument may contain blanks (tap-text).
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

std::string RestAfterFirstWord(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    i = line.find_first_of(" \t", i);
    if (i == std::string::npos) return "";
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos) return "";
    size_t e = line.find_last_not_of(" \t\r");
    return line.substr(i, e - i + 1);
}

bool Point(const std::vector<std::string>& w, Vec2* p, std::string* error) {
    double x, y;
    if (w.size() != 3 || !ParseDouble(w[1], &x) || !ParseDouble(w[2], &y)) {
        *error = w[0] + " wants X Y";
        return false;
    }
    *p = Vec2(float(x), float(y));
    return true;
}

}  // namespace

void Session::emitDump(const std::string& what, const std::string& json, const std::string& file) {
    if (file.empty()) {
        dumpSink_(json);
        return;
    }
    std::ofstream out(file);
    out << json << "\n";
}

bool Session::execute(const std::string& rawLine, std::string* error) {
    std::string line = rawLine;
    // A '#' starts a comment, except inside the argument of tap-text.
    const std::vector<std::string> first = Words(line);
    if (first.empty() || first[0][0] == '#') return true;
    if (first[0] != "tap-text") {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line = line.substr(0, hash);
    }
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    Director& d = Director::shared();

    if (cmd == "frames") {
        int64_t n = 0;
        if (w.size() != 2 || !ParseInt64(w[1], &n) || n < 0 || n > 10000000) {
            *error = "frames wants a count";
            return false;
        }
        frames(int(n));
        return true;
    }
    if (cmd == "wait") {
        double s = 0;
        if (w.size() != 2 || !ParseDouble(w[1], &s) || s < 0 || s > 1e6) {
            *error = "wait wants seconds";
            return false;
        }
        frames(int(std::lround(s * 60.0)));
        return true;
    }
    if (cmd == "clock") {
        if (w.size() != 2) {
            *error = "clock wants +SECONDS or EPOCH";
            return false;
        }
        if (w[1][0] == '+') {
            double s = 0;
            if (!ParseDouble(w[1].substr(1), &s) || s < 0) {
                *error = "clock wants +SECONDS";
                return false;
            }
            clock::advance(s);
        } else {
            int64_t e = 0;
            if (!ParseInt64(w[1], &e) || e < 0) {
                *error = "clock wants EPOCH seconds";
                return false;
            }
            clock::set(e);
        }
        return true;
    }
    if (cmd == "seed") {
        int64_t s = 0;
        if (w.size() != 2 || !ParseInt64(w[1], &s) || s < 0 || s > 0xFFFFFFFFll) {
            *error = "seed wants a number from 0 to 4294967295";
            return false;
        }
        srand48(long(s));
        std::srand(unsigned(s));
        app_.seedRandom(uint32_t(s));
        return true;
    }
    if (cmd == "tap" || cmd == "press" || cmd == "move" || cmd == "release") {
        Vec2 p;
        if (!Point(w, &p, error)) return false;
        if (cmd == "tap")
            tap(p);
        else if (cmd == "press")
            press(p);
        else if (cmd == "move")
            move(p);
        else
            release(p);
        return true;
    }
    if (cmd == "tap-text") {
        const std::string text = RestAfterFirstWord(rawLine);
        if (text.empty()) {
            *error = "tap-text wants TEXT";
            return false;
        }
        std::vector<std::string> showing;
        std::vector<Node*> hits = findTappableText(text, &showing);
        if (hits.size() != 1) {
            *error = "tap-text '" + text + "': " + std::to_string(hits.size()) + " touchable nodes show it";
            if (showing.empty()) *error += "; no visible label shows it";
            for (const std::string& s : showing) *error += "; " + s;
            return false;
        }
        tap(centreOf(hits[0]));
        return true;
    }
    if (cmd == "tap-node") {
        int64_t index = 0;
        if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && (!ParseInt64(w[2], &index) || index < 0))) {
            *error = "tap-node wants TYPE [N]";
            return false;
        }
        std::vector<Node*> nodes = findNodesOfType(w[1]);
        if (size_t(index) >= nodes.size()) {
            *error = "tap-node: " + std::to_string(nodes.size()) + " visible nodes of type " + w[1] + ", no number " +
                std::to_string(index);
            return false;
        }
        tap(centreOf(nodes[size_t(index)]));
        return true;
    }
    if (cmd == "key") {
        if (w.size() != 2 || w[1] != "back") {
            *error = "key wants back";
            return false;
        }
        keyBack();
        return true;
    }
    if (cmd == "background" || cmd == "foreground") {
        if (w.size() != 1) {
            *error = cmd + " takes no arguments";
            return false;
        }
        if (cmd == "background")
            background();
        else
            foreground();
        return true;
    }
    if (cmd == "restart") {
        if (w.size() > 2 || (w.size() == 2 && w[1] != "hard")) {
            *error = "restart wants nothing or hard";
            return false;
        }
        restart(w.size() == 2);
        return true;
    }
    if (cmd == "load") {
        if (w.size() != 2) {
            *error = "load wants NAME";
            return false;
        }
        return LoadAsset(w[1], error);
    }
    if (cmd == "set") {
        const std::string rest = RestAfterFirstWord(line);
        if (w.size() < 4) {
            *error = "set wants KEY bool|int|float|string VALUE";
            return false;
        }
        const std::string& key = w[1];
        const std::string& kind = w[2];
        // The value is the rest of the line after the kind word.
        std::string value = RestAfterFirstWord(RestAfterFirstWord(rest));
        Store& st = Store::shared();
        if (kind == "bool") {
            if (value != "true" && value != "false" && value != "1" && value != "0") {
                *error = "set: bool wants true or false";
                return false;
            }
            st.setBool(key, value == "true" || value == "1");
        } else if (kind == "int") {
            int64_t v = 0;
            if (!ParseInt64(value, &v) || v < INT32_MIN || v > INT32_MAX) {
                *error = "set: int wants a 32-bit integer";
                return false;
            }
            st.setInt(key, int(v));
        } else if (kind == "float") {
            double v = 0;
            if (!ParseDouble(value, &v)) {
                *error = "set: float wants a number";
                return false;
            }
            st.setFloat(key, float(v));
        } else if (kind == "string") {
            st.setString(key, value);
        } else {
            *error = "set: kind must be bool, int, float or string";
            return false;
        }
        st.flush();
        return true;
    }
    if (cmd == "screenshot") {
        if (w.size() != 2) {
            *error = "screenshot wants FILE.png";
            return false;
        }
        return screenshot(w[1], error);
    }
    if (cmd == "dump") {
        if (w.size() < 2 || w.size() > 3) {
            *error = "dump wants tree|store|calls|audio [FILE]";
            return false;
        }
        const std::string file = w.size() == 3 ? w[2] : "";
        if (w[1] == "tree")
            emitDump("tree", dumpTree(), file);
        else if (w[1] == "store")
            emitDump("store", dumpStore(), file);
        else if (w[1] == "calls")
            emitDump("calls", app_.automationCallLog(), file);
        else if (w[1] == "audio")
            emitDump("audio", dumpAudio(), file);
        else {
            *error = "dump wants tree|store|calls|audio";
            return false;
        }
        return true;
    }
    std::string appError;
    if (app_.automationCommand(w, &appError)) {
        if (!appError.empty()) {
            *error = appError;
            return false;
        }
        return true;
    }
    (void)d;
    *error = "unknown command '" + cmd + "'";
    return false;
}

int Session::runScript(std::istream& in, const std::string& name) {
    std::string line;
    int number = 0;
    while (running_ && !g_stopSignal && std::getline(in, line)) {
        ++number;
        std::string error;
        if (!execute(line, &error)) {
            std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), number, error.c_str());
            return 3;
        }
    }
    return 0;
}

}  // namespace bf
