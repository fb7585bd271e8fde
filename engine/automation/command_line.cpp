// command_line.cpp - parses the program's flags and writes their help.
#include "engine/automation/command_line.h"

#include "engine/automation/words.h"
#include "engine/core/design_size.h"

namespace bf {

namespace {

// Highest frame cap --fps accepts.
constexpr int64_t kMaxFps = 1000;
// Column at which a flag's summary starts in the help text.
constexpr size_t kUsageSummaryColumn = 23;

// Exact match on the whole name, and the first entry wins when two share one. The pointer refers
// into `flags`, so it is good only while that vector is alive and unchanged.
const CommandLineFlag* FindFlag(const std::vector<CommandLineFlag>& flags, const std::string& name) {
    for (const CommandLineFlag& f : flags)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace

std::string SessionUsage(const std::string& programName, const std::vector<CommandLineFlag>& programFlags) {
    std::string out = "usage: " + programName +
        " [options]\n"
        "  --headless           draw offscreen (no window); needs --script\n"
        "  --no-draw            with --headless: run frames and the game without drawing\n"
        "                       (screenshot and dump stats still draw; 'draw on|off' switches)\n"
        "  --data-dir DIR       where saves live (default: $XDG_DATA_HOME/" +
        programName +
        ")\n"
        "  --size WxH           window size in pixels (headless default " +
        std::to_string(int(kDesignWidth)) + "x" + std::to_string(int(kDesignHeight)) +
        ")\n"
        "  --fullscreen         start in fullscreen (F11 or Alt+Enter toggles)\n"
        "  --fps N              at most N frames a second in a window (default: the display's\n"
        "                       refresh rate, 60 when unknown)\n"
        "  --seed N             seed every random source of the game\n"
        "  --clock EPOCH        set the wall clock (epoch seconds) at start\n"
        "  --script FILE|-      run automation commands from FILE or standard input\n"
        "  --verbose            also print the event log (info lines) to the terminal\n"
        "  --version            print the version and exit\n"
        "  --help               show this text\n"
        "  --help-commands-markdown  print the script commands as a Markdown table\n";
    // The program's flags are padded in code to the column the text above keeps by hand: "
    // --headless" is 12 characters plus 11 spaces, so its summary starts at 23.
    for (const CommandLineFlag& f : programFlags) {
        std::string left = "  " + f.name + (f.valueName.empty() ? "" : " " + f.valueName);
        // A flag "--foo" with value "N" gives "  --foo N", 9 characters, and gets 14 spaces. A
        // left part of 23 characters or more would leave nothing to pad, so it takes a single
        // space and its summary starts further right.
        left += left.size() < kUsageSummaryColumn ? std::string(kUsageSummaryColumn - left.size(), ' ') : " ";
        out += left + f.summary + "\n";
    }
    return out;
}

// One pass from left to right fills *o, then the checks after the loop judge combinations, so the
// order of flags on the command line doesn't matter to them. A repeated flag overwrites its
// earlier value. On false, *o may be half filled and setters of program flags may already have
// run, so the options are usable only after true.
bool ParseSessionArgs(int argc, char** argv, SessionOptions* o, std::string* error,
                      const std::vector<CommandLineFlag>& programFlags) {
    bool otherThanDataAndClock = false;  // a flag that cannot go with one that runs alone
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string* v) {
            // Advances the loop's own `i`, so the argument taken as a value is not read again as a
            // flag. It is taken whatever it looks like, even with a leading dash, which is what
            // lets "--script -" through.
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            *v = argv[++i];
            return true;
        };
        std::string v;
        const CommandLineFlag* own = FindFlag(programFlags, a);
        // Only noted here, because a flag that runs alone may still come later on the line. Flags
        // that run alone don't set the mark themselves; two of them together are caught where they
        // are stored.
        if (a != "--data-dir" && a != "--clock" && a != "--verbose" && !(own && own->runAlone))
            otherThanDataAndClock = true;
        if (a == "--headless") {
            o->headless = true;
        } else if (a == "--no-draw") {
            o->noDraw = true;
        } else if (a == "--fullscreen") {
            o->fullscreen = true;
        } else if (a == "--verbose") {
            o->verbose = true;
        } else if (a == "--version") {
            o->version = true;
        } else if (a == "--fps") {
            if (!value(&v)) return false;
            int64_t n = 0;
            // The range check comes before the cast to int below. Zero is refused, since 0 in
            // `fps` already means the display's refresh rate.
            if (!ParseInt64(v, &n) || n < 1 || n > kMaxFps) {
                *error = "--fps wants a number from 1 to " + std::to_string(kMaxFps) + ", got '" + v + "'";
                return false;
            }
            o->fps = int(n);
        } else if (a == "--help" || a == "-h") {
            o->help = true;
        } else if (a == "--help-commands-markdown") {
            o->helpCommandsMarkdown = true;
        } else if (a == "--data-dir") {
            if (!value(&v)) return false;
            if (v.empty()) {
                *error = "--data-dir needs a folder";
                return false;
            }
            o->dataDir = v;
        } else if (a == "--size") {
            if (!value(&v)) return false;
            // "800x600" splits at index 3 into 800 and 600. A missing 'x' must be tested first in
            // the condition below: npos + 1 wraps to 0, and the height would then be read from the
            // whole string.
            const size_t x = v.find('x');
            int64_t w = 0, h = 0;
            if (x == std::string::npos || !ParseInt64(v.substr(0, x), &w, Sign::Refused) ||
                !ParseInt64(v.substr(x + 1), &h, Sign::Refused) || w < kMinWindowSide || h < kMinWindowSide ||
                w > kMaxWindowSide || h > kMaxWindowSide) {
                *error = "--size wants WxH in pixels (64..16384), got '" + v + "'";
                return false;
            }
            o->width = int(w);
            o->height = int(h);
        } else if (a == "--seed") {
            if (!value(&v)) return false;
            int64_t s = 0;
            // The upper bound keeps the cast to uint32_t exact; 4294967296 would otherwise wrap to
            // seed 0.
            if (!ParseInt64(v, &s, Sign::Refused) || s > 0xFFFFFFFFll) {
                *error = "--seed wants a number from 0 to 4294967295, got '" + v + "'";
                return false;
            }
            // 0 is a valid seed, so a separate flag tells "given as 0" from "not given". The clock
            // below does the same.
            o->haveSeed = true;
            o->seed = uint32_t(s);
        } else if (a == "--clock") {
            if (!value(&v)) return false;
            int64_t c = 0;
            if (!ParseInt64(v, &c, Sign::Refused)) {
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
        } else if (const CommandLineFlag* flag = FindFlag(programFlags, a)) {
            // Reached only when no engine flag matched, so an engine flag hides a program flag of
            // the same name. The next argument is consumed only if the flag declares a value name;
            // otherwise the setter gets an empty string.
            if (!flag->valueName.empty() && !value(&v)) return false;
            if (flag->valueName.empty()) v.clear();
            if (!flag->set(v, error)) {
                // A message from the setter takes precedence. The general one fills in only while
                // *error is empty, which relies on the caller passing in an empty string.
                if (error->empty()) *error = a + " does not take '" + v + "'";
                return false;
            }
            if (flag->runAlone) {
                // Giving the same flag twice is refused here too, as the name is already stored.
                if (!o->runAloneFlag.empty()) {
                    *error = o->runAloneFlag + " and " + a + " cannot go together";
                    return false;
                }
                o->runAloneFlag = a;
            }
        } else {
            *error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (!o->runAloneFlag.empty() && otherThanDataAndClock) {
        *error = o->runAloneFlag + " runs alone: only --data-dir and --clock go with it";
        return false;
    }
    // Help, version and the command table only print, so they need no script to drive them.
    if (o->headless && o->script.empty() && !o->help && !o->helpCommandsMarkdown && !o->version) {
        *error = "--headless needs --script FILE|-";
        return false;
    }
    // Unlike the check above, this one makes no exception for the printing flags: "--no-draw
    // --help" without --headless is refused.
    if (o->noDraw && !o->headless) {
        *error = "--no-draw needs --headless (a window always draws)";
        return false;
    }
    return true;
}

}  // namespace bf
