// command_line.h - the program's flags:
//
//   NAME [--headless [--no-draw]] [--data-dir DIR] [--size WxH] [--fullscreen] [--seed N]
//        [--clock EPOCH] [--script FILE|-] [--help] [--help-commands-markdown]
//        [the program's own flags]
//
// Parsing never exits or prints: a bad flag or value comes back as a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/application.h"

namespace bf {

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
    std::string script;  // file, "-" for standard input, empty for none
    bool help = false;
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
