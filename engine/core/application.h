// application.h - what the engine asks of the program it runs: its name, the
// lifecycle hooks (launch, background, foreground), a way to relaunch in the
// same process, a file dropped onto the window, the program's own command-line
// flags, and its own automation commands and call log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bf {

// One line of an automation script, split for a command's handler.
struct ScriptLine {
    std::vector<std::string> words;  // words[0] is the command
    std::string rest;                // the text after the command word, inner blanks kept
};

// One automation command. The engine's commands and the program's own make
// one table; `--help` and the README's command table are printed from it.
struct ScriptCommand {
    std::string name;     // the first word of the line
    std::string usage;    // the command with its arguments, e.g. "tap X Y"; '|' separates choices
    std::string summary;  // what it does, in a few words
    // Runs the command; false with a message in *error when the line does not
    // fit or the command fails.
    std::function<bool(const ScriptLine& line, std::string* error)> run;
    // True when the argument is the whole rest of the line: a '#' in it is
    // text, not the start of a comment.
    bool takesWholeLine = false;
};

// One command-line flag of the program's own (e.g. "--export-save FILE"). Such
// a flag runs instead of the game: the data folder and the clock are set as
// for a session, no window opens, and the program exits with what `run`
// returns.
struct ProgramFlag {
    std::string name;       // "--export-save"
    std::string valueName;  // "FILE"; every program flag takes one value
    std::string summary;    // one line for --help
    // Does the work; messages go to standard output or error. Returns the
    // exit status (0 fine).
    std::function<int(const std::string& value)> run;
};

class Application {
public:
    // `name` is the program's name: the command line's usage and messages,
    // the log's prefix and file, and the default data folder
    // ($XDG_DATA_HOME/NAME).
    explicit Application(std::string name) : name(std::move(name)) {}
    virtual ~Application() = default;

    // The app has started: set up the view and run the first scene.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app goes to the background (minimised, closed, quit confirmed).
    virtual void applicationDidEnterBackground() = 0;
    // The app comes back to the foreground.
    virtual void applicationWillEnterForeground() = 0;
    // Before a relaunch in the same process: drop every model the program
    // keeps, so that the next launch reads the store afresh.
    virtual void applicationWillRelaunch() {}

    // A file was dropped onto the window (or a script's `drop FILE`). The
    // path is outside input: the program checks what it reads.
    virtual void applicationDidReceiveFile(const std::string& path) {}

    // Asks the session for a relaunch in the same process at the end of the
    // current frame (through the background hook, then applicationWillRelaunch
    // and the launch hook), e.g. after the save was replaced.
    void requestRelaunch() { relaunchRequested = true; }
    bool relaunchRequested = false;

    // The program's own command-line flags, listed after the engine's in
    // --help. A name the engine already has is never reached.
    virtual std::vector<ProgramFlag> programFlags() { return {}; }

    // Seeds every random source of the program.
    virtual void seedRandom(uint32_t seed) {}

    // The program's own script commands (e.g. answers to the platform's
    // dialogs), listed after the engine's. A name the engine already has is
    // never reached.
    virtual std::vector<ScriptCommand> automationCommands() { return {}; }
    // JSON array of every call made to the platform layer, in order.
    virtual std::string automationCallLog() { return "[]"; }

    const std::string name;

    // The window's title, read when the window opens (before the launch hook).
    std::string windowTitle;

    // True when the session draws offscreen (set before the launch hook):
    // nothing may open outside the game window then (no browser).
    bool headless = false;
};

}  // namespace bf
