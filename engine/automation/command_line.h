// command_line.h - the program's flags:
//
//   NAME [--headless] [--data-dir DIR] [--size WxH] [--fullscreen] [--seed N]
//        [--clock EPOCH] [--script FILE|-] [--help] [--help-commands-markdown]
//        [the program's own flags, each with one value]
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
    std::string programFlag;            // one of the program's own flags ("" for none)
    std::string programFlagValue;       // its value
};

// Parses the command line; `programFlags` are the program's own. Returns false
// with a message for an unknown flag or a bad value. A program flag runs alone:
// only --data-dir and --clock go with it.
bool ParseSessionArgs(int argc, char** argv, SessionOptions* out, std::string* error,
                      const std::vector<ProgramFlag>& programFlags = {});
// The flags part of the --help text, for the program called `programName`.
std::string SessionUsage(const std::string& programName, const std::vector<ProgramFlag>& programFlags = {});

}  // namespace bf
