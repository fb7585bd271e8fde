// session.h - one run of the program: the backend, the store, the
// application's lifecycle and the frame loop, and the handle through which
// scripts, tests, benchmarks and QA drive the real game and read it back.
//
// What a script can do is the command table (script_commands.h, plus the
// application's own rows); `PROGRAM --help` lists it.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/automation/command_line.h"
#include "engine/automation/dumps.h"
#include "engine/automation/node_search.h"
#include "engine/core/application.h"
#include "engine/core/base.h"
#include "engine/platform/backend.h"

namespace bf {

enum class KeyCode;

class Node;

// Name of the store file inside the data directory.
constexpr const char* kStoreFileName = "save.sqlite";

// SIGINT and SIGTERM then end the script and the loop as if the window was
// closed, through the background hook, so nothing unflushed is lost.
void InstallStopSignalHandlers();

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
    // Touches in centred design points. In the background the app gets no
    // input: touches and keys sent then are dropped (and logged).
    void press(Vec2 p);
    void move(Vec2 p);
    void release(Vec2 p);
    void tap(Vec2 p);
    void keyBack();
    // A key press and release: the back key or a page key.
    void key(KeyCode code);
    // To the background (a touch under way is cancelled) and back.
    void background();
    void foreground();
    // The window got the focus back while in the foreground.
    void focusGained();
    // The window resized to w x h pixels, as by the player: every screen
    // lays itself out again for the new visible size.
    void resize(int w, int h);
    // A file dropped onto the window: handed to the application.
    void dropFile(const std::string& path);
    // The platform's menu asked for an export: the application writes the
    // file, the backend offers it to the player.
    void exportFile();
    // Relaunch on the same data directory: soft = through the background hook
    // and a flush; hard = as if killed (unflushed store writes are lost). A
    // soft relaunch also follows Application::requestRelaunch at the end of
    // the frame that asked for it.
    void restart(bool hard);
    // Seeds the C random sources and every random source of the application.
    void seed(uint32_t seed);

    // --- scripts -------------------------------------------------------------
    // The engine's commands, then the application's.
    const std::vector<ScriptCommand>& commands() const { return commands_; }
    // Executes one script line. Returns false with a message on error.
    bool execute(const std::string& line, std::string* error);
    // Runs a whole script from a stream; stops at the first bad line.
    // Returns the exit status (0 = fine).
    int runScript(std::istream& in, const std::string& name);
    // Where `dump` writes when no file is given (standard output by default).
    void setDumpSink(std::function<void(const std::string&)> sink) { dumpSink_ = std::move(sink); }
    // Writes one dump to `file`, or to the dump sink when `file` is empty;
    // false with a message when the file cannot be written.
    bool writeDump(const std::string& json, const std::string& file, std::string* error);

    // --- reading what the player sees (dumps.h, node_search.h) --------------
    std::string dumpTree() { return DumpTreeJson(); }
    std::string dumpView() { return DumpViewJson(); }
    std::string dumpStore() { return DumpStoreJson(); }
    std::string dumpAudio() { return DumpAudioJson(); }
    std::string dumpStats() { return DumpStatsJson(); }
    bool screenshot(const std::string& path, std::string* error) { return WriteScreenshot(path, error); }
    std::vector<Node*> findTappableText(const std::string& text, std::vector<std::string>* allShowing = nullptr) {
        return FindTappableText(text, allShowing);
    }
    std::vector<Node*> findNodesOfType(const std::string& type) { return FindNodesOfType(type); }
    Vec2 centreOf(Node* node) { return CentreOf(node); }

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
    // Ends the scene graph, in this order: the application lets go of the
    // nodes it holds, the director drops every scene (a transition's own
    // scenes with it) and the overlay, the dispatcher every listener. No node
    // is alive afterwards; the store and the engine's singletons still are.
    void dropScenes();
    void handleEvent(const BackendEvent& e);
    // False (and a line in the log) while in the background: the input named
    // `what` goes nowhere.
    bool takesInput(const char* what);
    void saveWindowPlacement();
    // Tells the director the drawable's size when it differs from what it
    // was told: after a fullscreen switch, and before every frame, since not
    // every window system reports every change (a bare X server without a
    // window manager says nothing of a fullscreen window's new size).
    void followDrawableSize();

    Application& app_;
    SessionOptions options_;
    std::unique_ptr<Backend> backend_;
    std::vector<ScriptCommand> commands_;
    std::function<void(const std::string&)> dumpSink_;
    bool started_ = false;   // start() succeeded and shutdown() has not run
    bool running_ = false;   // the loop goes on (false once the app quits)
    bool setClock_ = false;  // start() made the wall clock manual; shutdown() gives it back
    bool inBackground_ = false;
    const void* lastScene_ = nullptr;  // the running scene at the last frame (compared only)
    bool pointerDown_ = false;
};

}  // namespace bf
