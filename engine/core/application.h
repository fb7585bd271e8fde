// application.h - what the engine asks of the program it runs: the lifecycle
// hooks (launch, background, foreground), a way to relaunch in the same
// process, and the program's own automation commands and call log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bf {

class Application {
public:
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

    // Seeds every random source of the program.
    virtual void seedRandom(uint32_t seed) {}

    // A script command the engine does not know (e.g. answers to the
    // platform's dialogs). Returns false when the command is not the
    // program's either; sets *error when it is but fails.
    virtual bool automationCommand(const std::vector<std::string>& words, std::string* error) { return false; }
    // JSON array of every call made to the platform layer, in order.
    virtual std::string automationCallLog() { return "[]"; }

    // The window's title, read when the window opens (before the launch hook).
    std::string windowTitle = "brassfern";

    // True when the session draws offscreen (set before the launch hook):
    // nothing may open outside the game window then (no browser).
    bool headless = false;
};

}  // namespace bf
