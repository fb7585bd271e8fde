// application.h - what the engine asks of the program it runs: its name, the
// lifecycle hooks (launch, background, foreground, focus), a way to relaunch in
// the same process, a file dropped onto the window, the program's own
// command-line flags, and its own automation commands and call log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bf {

// One line of an automation script, split for a command's handler.
struct ScriptLine {
    std::vector<std::string> words;  // words[0] is the command; quotes taken off
    // The text after the command word as written (quotes and inner blanks
    // kept), up to the comment; for a command that takes the whole line, all of it.
    std::string rest;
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
    // True when the argument is the whole rest of the line: a '#' or '"' in
    // it is text, not the start of a comment or a quote.
    bool takesWholeLine = false;
};

// One command-line flag of the program, parsed after the engine's own
// (`--headless`, `--size`, ...) and listed under them in `--help`.
struct CommandLineFlag {
    std::string name;       // with its dashes, e.g. "--ad-cards"
    std::string valueName;  // e.g. "N" for "--level N"; empty for a switch
    std::string summary;    // what it does, in a few words
    // Takes the flag (with its value, "" for a switch); false with a message
    // in *error when the value does not fit.
    std::function<bool(const std::string& value, std::string* error)> set;
    // Set for a flag that does one job instead of the game (e.g. exporting
    // the save): after parsing, with the data folder and the clock set as for
    // a session but no window and no launch, the program exits with what it
    // returns. Only --data-dir and --clock go with such a flag.
    std::function<int()> runAlone;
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
    // The window has the focus again while the app was in the foreground all
    // along (the player went to another window, a browser say, and came back).
    virtual void applicationDidGainFocus() {}
    // The scene graph is about to go (a relaunch, the end of the program):
    // let go of every node held outside it (dialogs, overlays, caches of
    // nodes). The scene graph owns every node; none may outlive it, since a
    // node's destructor reaches the engine's dispatcher and scheduler.
    virtual void applicationWillDropScenes() {}
    // Before a relaunch in the same process, once the scenes are gone: drop
    // every model, counter and awaited answer the program keeps in memory, so
    // that the next launch starts as a new process would and reads the store
    // afresh.
    virtual void applicationWillRelaunch() {}

    // A file was dropped onto the window (or a script's `drop FILE`). The
    // path is outside input: the program checks what it reads.
    virtual void applicationDidReceiveFile(const std::string& path) {}
    // The platform's own menu asks for the program's data as a file (the
    // page's "export"): write it and return its path, "" when there is none
    // (the program has told the player why). The backend offers the file.
    virtual std::string applicationExportFile() { return ""; }

    // Asks the session for a relaunch in the same process at the end of the
    // current frame (through the background hook, then applicationWillRelaunch
    // and the launch hook), e.g. after the save was replaced.
    void requestRelaunch() { relaunchRequested = true; }
    bool relaunchRequested = false;

    // Seeds every random source of the program.
    virtual void seedRandom(uint32_t seed) {}

    // The program's own script commands (e.g. answers to the platform's
    // dialogs), listed after the engine's. A name the engine already has is
    // never reached.
    virtual std::vector<ScriptCommand> automationCommands() { return {}; }
    // The program's own command-line flags. A name the engine already has is
    // never reached.
    virtual std::vector<CommandLineFlag> commandLineFlags() { return {}; }
    // True when `key` is one the program keeps in its store: a script's `set`
    // of any other key is refused (by default every key is kept).
    virtual bool keepsStoreKey(const std::string& key) const { return true; }
    // JSON array of every call made to the platform layer, in order.
    virtual std::string automationCallLog() { return "[]"; }

    const std::string name;
    // The program's version, printed by --version.
    std::string version;

    // The window's title, read when the window opens (before the launch hook).
    std::string windowTitle;
    // The resource name of the window's icon (a PNG); "" for none.
    std::string windowIcon;

    // True when the session draws offscreen (set before the launch hook):
    // nothing may open outside the game window then (no browser).
    bool headless = false;
};

}  // namespace bf
