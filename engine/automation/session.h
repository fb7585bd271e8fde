// session.h - one run of the program: the backend, the store, the
// application's lifecycle, the frame loop, and the automation interface
// through which tests, benchmarks and QA drive the real game.
//
//   brassfern --headless --data-dir DIR [--size WxH] [--seed N] [--clock EPOCH] --script FILE|-
//
// Script commands (one a line, '#' starts a comment; coordinates are design
// points with the origin at the screen centre, x right, y up):
//   frames N | wait SECONDS | clock +SECONDS | clock EPOCH | seed N
//   tap X Y | press X Y | move X Y | release X Y | tap-text TEXT | tap-node TYPE [N] | key back
//   background | foreground | restart | restart hard
//   load NAME | set KEY bool|int|float|string VALUE | screenshot FILE.png
//   dump tree|store|calls|audio [FILE]
// and whatever the application adds (answer, choose, post, movie ...).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base.h"
#include "engine/platform/backend.h"

namespace bf {

class Application;
class Node;

// Name of the store file inside the data directory.
constexpr const char* kStoreFileName = "save.sqlite";

struct SessionOptions {
    bool headless = false;
    bool fullscreen = false;
    std::string dataDir;        // empty = the XDG data directory
    int width = 0, height = 0;  // 0 = default (640x1136 headless, fit the display otherwise)
    bool haveSeed = false;
    uint32_t seed = 0;
    bool haveClock = false;
    int64_t clock = 0;
    std::string script;  // file, "-" for standard input, empty for none
    bool help = false;
};

// Parses the command line. Returns false with a message for an unknown flag
// or a bad value.
bool ParseSessionArgs(int argc, char** argv, SessionOptions* out, std::string* error);
// The --help text.
std::string SessionUsage();

// Runs the program as the command line asks; returns the exit status.
int RunMain(Application& app, int argc, char** argv);

class Session {
public:
    // A null backend may be passed for logic tests (no window, no GL).
    Session(Application& app, SessionOptions options, std::unique_ptr<Backend> backend = nullptr);
    ~Session();

    // Opens the backend and the store, then launches the application.
    bool start(std::string* error);
    // Background hook, flush, close: the normal end of the program.
    void shutdown();

    // --- driving the game ---------------------------------------------------
    // Runs one frame of dt seconds (the wall clock moves with it when manual).
    void frame(float dt = 1.0f / 60.0f);
    void frames(int n);
    // Touches in centred design points.
    void press(Vec2 p);
    void move(Vec2 p);
    void release(Vec2 p);
    void tap(Vec2 p);
    void keyBack();
    void background();
    void foreground();
    // Relaunch on the same data directory: soft = through the background hook
    // and a flush; hard = as if killed (unflushed store writes are lost).
    void restart(bool hard);

    // Executes one script line. Returns false with a message on error.
    bool execute(const std::string& line, std::string* error);
    // Runs a whole script from a stream; stops at the first bad line.
    // Returns the exit status (0 = fine).
    int runScript(std::istream& in, const std::string& name);
    // Where `dump` writes when no file is given (standard output by default).
    void setDumpSink(std::function<void(const std::string&)> sink) { dumpSink_ = std::move(sink); }

    // --- reading what the player sees ---------------------------------------
    std::string dumpTree();
    std::string dumpStore();
    std::string dumpAudio();
    bool screenshot(const std::string& path, std::string* error);
    // Visible nodes showing exactly `text` that a tap can reach.
    std::vector<Node*> findTappableText(const std::string& text, std::vector<std::string>* allShowing = nullptr);
    // The visible nodes of a class in drawing order.
    std::vector<Node*> findNodesOfType(const std::string& type);
    // Centre of a node's content rectangle in centred design points.
    Vec2 centreOf(Node* node);

    Backend& backend() { return *backend_; }
    Application& app() { return app_; }
    bool isRunning() const { return running_; }

    // The interactive loop for a window: events, frames, presenting.
    int runInteractive();
    // Executes one line handed in from outside while the loop runs (the
    // browser page's test hooks); returns {"ok":..,"error":..,"output":[dumps]}.
    std::string executeFromOutside(const std::string& line);

private:
    void launch();
    void handleEvent(const BackendEvent& e);
    void saveWindowPlacement();
    void emitDump(const std::string& what, const std::string& json, const std::string& file);

    Application& app_;
    SessionOptions options_;
    std::unique_ptr<Backend> backend_;
    std::function<void(const std::string&)> dumpSink_;
    bool started_ = false;  // start() succeeded and shutdown() has not run
    bool running_ = false;  // the loop goes on (false once the app quits)
    bool inBackground_ = false;
    bool pointerDown_ = false;
};

}  // namespace bf
