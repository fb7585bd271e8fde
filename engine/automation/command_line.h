// command_line.h - the program's flags:
//
//   NAME [--headless [--no-draw]] [--data-dir DIR] [--size WxH] [--fullscreen] [--fps N]
//        [--seed N] [--clock EPOCH] [--script FILE|-] [--verbose] [--version] [--help]
//        [--help-commands-markdown] [the program's own flags]
//
// Parsing never exits or prints: a bad flag or value comes back as a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/application.h"

namespace bf {

// Smallest and largest window side --size and `resize` accept, in pixels.
constexpr int64_t kMinWindowSide = 64;
constexpr int64_t kMaxWindowSide = 16384;

struct SessionOptions {
    bool headless = false;
    bool noDraw = false;  // headless frames run the game without drawing
    bool fullscreen = false;
    std::string dataDir;        // empty = the XDG data directory
    int width = 0, height = 0;  // 0 = default (the design size headless, fit the display otherwise)
    bool haveSeed = false;
    uint32_t seed = 0;
    bool haveClock = false;
    int64_t clock = 0;
    std::string script;    // file, "-" for standard input, empty for none
    bool verbose = false;  // the info lines (the event log) on the terminal too
    int fps = 0;           // frames a second at most in a window; 0 = the display's refresh rate
    bool help = false;
    bool version = false;               // print the program's name and version
    bool helpCommandsMarkdown = false;  // print the script commands as a Markdown table
    std::string runAloneFlag;           // a program flag that runs instead of a session ("" for none)
};

// Parses the command line: the engine's flags into *out, the program's own
// (`programFlags`) through their setters. Returns false with a message for an
// unknown flag or a bad value, or for a flag that runs alone given with others
// than --data-dir and --clock.
bool ParseSessionArgs(int argc, char** argv, SessionOptions* out, std::string* error,
                      const std::vector<CommandLineFlag>& programFlags = {});
// The flags part of the --help text, for the program called `programName`,
// with the program's own flags after the engine's.
std::string SessionUsage(const std::string& programName, const std::vector<CommandLineFlag>& programFlags = {});

}  // namespace bf
