// script_commands.cpp - the engine's automation commands, one row each. The
// error messages are part of the automation contract.
#include "engine/automation/script_commands.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "engine/automation/inspect.h"
#include "engine/automation/session.h"
#include "engine/automation/words.h"
#include "engine/core/clock.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/store/store.h"

namespace bf {

namespace {

// Most frames one `frames` line may ask for, and most seconds one `wait`.
constexpr int64_t kMaxFrames = 10000000;
// At 60 frames a second this makes at most 60,000,000 frames, which still fits the int that
// session->frames is given.
constexpr double kMaxWaitSeconds = 1e6;
constexpr double kFramesPerSecond = 60.0;
// The latest time the clock may be set or moved to.
constexpr int64_t kLatestClock = clock::kLatestTime;

// Reads "CMD X Y" into *p.
bool Point(const std::vector<std::string>& w, Vec2* p, std::string* error) {
    double x, y;
    // The count includes the command word, so X and Y make three. Since w[0] is that word, one
    // message serves tap, press, move and release alike. *p is written only once both numbers have
    // parsed.
    if (w.size() != 3 || !ParseDouble(w[1], &x) || !ParseDouble(w[2], &y)) {
        *error = w[0] + " wants X Y";
        return false;
    }
    *p = Vec2(float(x), float(y));
    return true;
}

// A leading '+' chooses between moving and setting: "clock +90" goes 90 seconds on, "clock 90"
// sets the time to 90. Both ways check the limit before they touch the clock, so a refused line
// leaves the time as it was.
bool Clock(const ScriptLine& line, std::string* error) {
    const auto& w = line.words;
    if (w.size() != 2) {
        *error = "clock wants +SECONDS or EPOCH";
        return false;
    }
    if (w[1][0] == '+') {
        double s = 0;
        if (!ParseDouble(w[1].substr(1), &s, Sign::Refused)) {
            *error = "clock wants +SECONDS";
            return false;
        }
        // The sum is made in double, before the clock moves: a huge SECONDS is refused here
        // instead of overflowing an integer.
        if (double(clock::now()) + s > double(kLatestClock)) {
            *error = "clock: +SECONDS would pass 9999-12-31, which the clock refuses";
            return false;
        }
        clock::advance(s);
    } else {
        int64_t e = 0;
        if (!ParseInt64(w[1], &e, Sign::Refused)) {
            *error = "clock wants EPOCH seconds";
            return false;
        }
        if (e > kLatestClock) {
            *error = "clock: EPOCH after 9999-12-31 (" + std::to_string(kLatestClock) + ") is refused";
            return false;
        }
        clock::set(e);
    }
    return true;
}

// Taps only when exactly one reachable node shows the text. With two or more, choosing one would
// make the script depend on drawing order, so the line fails and the message lists what was found.
bool TapText(Session& session, const ScriptLine& line, std::string* error) {
    // The row for this command takes the whole line, so blanks, quotes and '#' belong to the text:
    // "tap-text Level # 3" looks for "Level # 3".
    const std::string& text = line.rest;
    if (text.empty()) {
        *error = "tap-text wants TEXT";
        return false;
    }
    std::vector<std::string> showing;
    // `showing` also receives labels that no tap can reach; it serves only the error message
    // below.
    std::vector<Node*> hits = session.findTappableText(text, &showing);
    if (hits.size() != 1) {
        *error = "tap-text '" + text + "': " + std::to_string(hits.size()) + " touchable nodes show it";
        // Tells the two kinds of zero hits apart: no label shows the text at all, or labels show
        // it but none can be tapped, in which case they are listed.
        if (showing.empty()) *error += "; no visible label shows it";
        for (const std::string& s : showing) *error += "; " + s;
        return false;
    }
    session.tap(session.centreOf(hits[0]));
    return true;
}

// N may be left out, and index then stays 0, the first node in drawing order.
bool TapNode(Session& session, const ScriptLine& line, std::string* error) {
    const auto& w = line.words;
    int64_t index = 0;
    if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && !ParseInt64(w[2], &index, Sign::Refused))) {
        *error = "tap-node wants TYPE [N]";
        return false;
    }
    std::vector<Node*> nodes = session.findNodesOfType(w[1]);
    // Also covers an empty list: 0 >= 0 is refused, so nodes[index] below is always in range. With
    // two nodes, 0 and 1 pass and 2 is refused.
    if (size_t(index) >= nodes.size()) {
        *error = "tap-node: " + std::to_string(nodes.size()) + " visible nodes of type " + w[1] + ", no number " +
            std::to_string(index);
        return false;
    }
    session.tap(session.centreOf(nodes[size_t(index)]));
    return true;
}

// Checks the shape of the line, the encoding, the key and then the value for its kind. Each
// refusal returns before the setter and the flush, so a failed line changes nothing in the store.
bool Set(Session& session, const ScriptLine& line, std::string* error) {
    const auto& w = line.words;
    // Four words are the least: the command, KEY, the kind and one word of VALUE. More words are
    // allowed, since VALUE may hold blanks. For "set name string a b" line.rest is "name string a
    // b", and its text from word 2, counted from 0, is "a b".
    if (w.size() < 4) {
        *error = "set wants KEY bool|int|float|string VALUE";
        return false;
    }
    const std::string& key = w[1];
    const std::string& kind = w[2];
    // The value is the rest of the line after the kind word, as written; a
    // value of one word is that word (a quoted one without its quotes).
    const std::string value = w.size() == 4 ? w[3] : TextFromWord(line.rest, 2);
    // What could never be exported again stays out of the save.
    if (!IsUtf8(key) || !IsUtf8(value)) {
        *error = "set: KEY and VALUE must be UTF-8 text";
        return false;
    }
    // The program decides which keys exist, so a mistyped key stops the script here instead of
    // adding a stray entry to the save.
    if (!session.app().keepsStoreKey(key)) {
        *error = "set: '" + key + "' is not a key the program keeps";
        return false;
    }
    Store& st = Store::shared();
    if (kind == "bool") {
        // Only these four spellings pass, so the comparison in setBool can take whatever is not
        // "true" or "1" as false.
        if (value != "true" && value != "false" && value != "1" && value != "0") {
            *error = "set: bool wants true or false";
            return false;
        }
        st.setBool(key, value == "true" || value == "1");
    } else if (kind == "int") {
        int64_t v = 0;
        // Parsed as 64 bits and compared before the cast to int: 2147483647 is stored, while
        // 2147483648 is refused rather than wrapped to a negative number.
        if (!ParseInt64(value, &v) || v < INT32_MIN || v > INT32_MAX) {
            *error = "set: int wants a 32-bit integer";
            return false;
        }
        st.setInt(key, int(v));
    } else if (kind == "float") {
        double v = 0;
        // The size is tested while the value is still a double, because converting one beyond the
        // float range is undefined. The absolute value covers both ends.
        if (!ParseDouble(value, &v) || std::fabs(v) > double(FLT_MAX)) {
            *error = "set: float wants a number that fits a float";
            return false;
        }
        st.setFloat(key, float(v));
    } else if (kind == "string") {
        st.setString(key, value);
    } else {
        *error = "set: kind must be bool, int, float or string";
        return false;
    }
    // Flushed at once so that the entry outlasts a "restart hard", which drops unflushed writes.
    st.flush();
    return true;
}

// Builds the chosen text first and then passes it to writeDump, whose result is returned: a failed
// write therefore counts as a bad line and ends the script.
bool Dump(Session& session, const ScriptLine& line, std::string* error) {
    const auto& w = line.words;
    if (w.size() < 2 || w.size() > 3) {
        *error = "dump wants tree|view|store|calls|audio|stats [FILE]";
        return false;
    }
    const std::string file = w.size() == 3 ? w[2] : "";
    if (w[1] == "tree") return session.writeDump(session.dumpTree(), file, error);
    if (w[1] == "view") return session.writeDump(session.dumpView(), file, error);
    if (w[1] == "store") return session.writeDump(session.dumpStore(), file, error);
    // This log comes from the program itself, through its Application; the other kinds are made by
    // the session.
    if (w[1] == "calls") return session.writeDump(session.app().automationCallLog(), file, error);
    if (w[1] == "audio") return session.writeDump(session.dumpAudio(), file, error);
    if (w[1] == "stats") return session.writeDump(session.dumpStats(), file, error);
    *error = "dump wants tree|view|store|calls|audio|stats";
    return false;
}

// A row for a command that takes no argument.
ScriptCommand NoArgument(const char* name, const char* summary, std::function<void()> run) {
    // The name is given twice because usage and name are the same without arguments. The lambda
    // keeps the bare pointer, so `name` must outlive the row; the string literals passed below do.
    return {name, name, summary, [name, run](const ScriptLine& line, std::string* error) {
                // The command word counts as one of the words, so 1 means nothing follows it.
                if (line.words.size() != 1) {
                    *error = std::string(name) + " takes no arguments";
                    return false;
                }
                run();
                return true;
            }};
}

// A row for a touch at X Y.
ScriptCommand TouchCommand(const char* name, const char* summary, std::function<void(Vec2)> run) {
    // The usage is the name plus " X Y", so "tap" is listed as "tap X Y". Point reads the
    // coordinates, and `run` is called only when both are good.
    return {name, std::string(name) + " X Y", summary, [run](const ScriptLine& line, std::string* error) {
                Vec2 p;
                if (!Point(line.words, &p, error)) return false;
                run(p);
                return true;
            }};
}

}  // namespace

// Builds the table that ExecuteScriptLine searches by name and the help prints. The rows keep a
// plain pointer to the session, so the table must not be run after that session is gone. A row
// that ends in true gets its argument as raw text in line.rest; the others work from the split
// words.
std::vector<ScriptCommand> EngineScriptCommands(Session& s) {
    Session* session = &s;
    return {
        {"frames", "frames N", "run N frames of 1/60 s; the wall clock moves with them",
         [session](const ScriptLine& line, std::string* error) {
             int64_t n = 0;
             // The limit is tested on the 64-bit value, so the cast to int below cannot cut it
             // short.
             if (line.words.size() != 2 || !ParseInt64(line.words[1], &n, Sign::Refused) || n > kMaxFrames) {
                 *error = "frames wants a count";
                 return false;
             }
             session->frames(int(n));
             return true;
         }},
        {"wait", "wait SECONDS", "run frames for SECONDS (60 a second); the wall clock moves with them",
         [session](const ScriptLine& line, std::string* error) {
             double seconds = 0;
             if (line.words.size() != 2 || !ParseDouble(line.words[1], &seconds, Sign::Refused) ||
                 seconds > kMaxWaitSeconds) {
                 *error = "wait wants seconds";
                 return false;
             }
             // Rounds to the nearest whole frame: 0.5 seconds run 30 frames, 0.01 (0.6 of a frame)
             // runs 1, and 0.005 (0.3) runs none.
             session->frames(int(std::lround(seconds * kFramesPerSecond)));
             return true;
         }},
        {"clock", "clock +SECONDS|EPOCH", "move the wall clock on by SECONDS, or set it to EPOCH, without frames",
         Clock},
        {"seed", "seed N", "reseed every random source",
         [session](const ScriptLine& line, std::string* error) {
             int64_t seed = 0;
             // The bound is the largest uint32_t, so 4294967296 is refused instead of wrapping to
             // seed 0 in the cast.
             if (line.words.size() != 2 || !ParseInt64(line.words[1], &seed, Sign::Refused) || seed > 0xFFFFFFFFll) {
                 *error = "seed wants a number from 0 to 4294967295";
                 return false;
             }
             session->seed(uint32_t(seed));
             return true;
         }},
        TouchCommand("tap", "touch down and up at X Y, one frame after each", [session](Vec2 p) { session->tap(p); }),
        TouchCommand("press", "touch down at X Y", [session](Vec2 p) { session->press(p); }),
        TouchCommand("move", "move the touch to X Y", [session](Vec2 p) { session->move(p); }),
        TouchCommand("release", "lift the touch at X Y", [session](Vec2 p) { session->release(p); }),
        {"tap-text", "tap-text TEXT", "tap the one visible, touchable node showing TEXT",
         [session](const ScriptLine& line, std::string* error) { return TapText(*session, line, error); },
         /*takesWholeLine=*/true},
        {"tap-node", "tap-node TYPE [N]", "tap the N-th (from 0) visible node of a C++ class, in drawing order",
         [session](const ScriptLine& line, std::string* error) { return TapNode(*session, line, error); }},
        {"key", "key back|page-back|page-forward", "the back key; the page keys (arrow keys, mouse wheel)",
         [session](const ScriptLine& line, std::string* error) {
             // A missing or surplus word matches none of the names below and ends in the same
             // message as an unknown key.
             const std::string which = line.words.size() == 2 ? line.words[1] : "";
             if (which == "back")
                 session->keyBack();
             else if (which == "page-back")
                 session->key(KeyCode::PageBack);
             else if (which == "page-forward")
                 session->key(KeyCode::PageForward);
             else {
                 *error = "key wants back, page-back or page-forward";
                 return false;
             }
             return true;
         }},
        NoArgument("background",
                   "send the app to the background (a touch under way is cancelled; touches and keys sent there go "
                   "nowhere)",
                   [session] { session->background(); }),
        NoArgument("foreground", "bring the app back to the foreground", [session] { session->foreground(); }),
        {"restart", "restart [hard]",
         "relaunch on the same data as a new process would: nothing counted or awaited in memory survives (hard: as if "
         "killed, unflushed writes lost)",
         [session](const ScriptLine& line, std::string* error) {
             const auto& w = line.words;
             // Anything but a lone "hard" is refused, so past this check two words can only mean a
             // hard restart, and the count alone serves as the flag.
             if (w.size() > 2 || (w.size() == 2 && w[1] != "hard")) {
                 *error = "restart wants nothing or hard";
                 return false;
             }
             session->restart(w.size() == 2);
             return true;
         }},
        {"load", "load NAME", "load one asset by name through the engine",
         [](const ScriptLine& line, std::string* error) {
             if (line.words.size() != 2) {
                 *error = "load wants NAME";
                 return false;
             }
             // LoadAsset writes its own message, which passes unchanged to the script's error
             // line.
             return LoadAsset(line.words[1], error);
         }},
        {"set", "set KEY bool|int|float|string VALUE",
         "write one store entry and flush; a KEY with blanks goes in double quotes; VALUE is the rest of the line (one "
         "quoted word without its quotes); KEY and VALUE are UTF-8, and in the game KEY is one of its key table",
         [session](const ScriptLine& line, std::string* error) { return Set(*session, line, error); }},
        {"drop", "drop FILE", "drop a file onto the window, as from the desktop",
         [session](const ScriptLine& line, std::string* error) {
             // Takes the rest of the line as written, so a path with blanks or '#' needs no
             // quotes: "drop my save.json" drops "my save.json". Quotes would become part of the
             // name.
             if (line.rest.empty()) {
                 *error = "drop wants FILE";
                 return false;
             }
             session->dropFile(line.rest);
             return true;
         },
         /*takesWholeLine=*/true},
        {"resize", "resize W H",
         "resize the window to W x H pixels, as the player would: every screen lays itself out again",
         [session](const ScriptLine& line, std::string* error) {
             int64_t w = 0, h = 0;
             // Both sides are compared as 64-bit values before they are narrowed to int, and the
             // lower bound turns away values that are too small. The message is built from the
             // same constants, so it follows when the limits change.
             if (line.words.size() != 3 || !ParseInt64(line.words[1], &w) || !ParseInt64(line.words[2], &h) ||
                 w < kMinWindowSide || h < kMinWindowSide || w > kMaxWindowSide || h > kMaxWindowSide) {
                 *error = "resize wants W H in pixels (" + std::to_string(kMinWindowSide) + ".." +
                     std::to_string(kMaxWindowSide) + ")";
                 return false;
             }
             session->resize(int(w), int(h));
             return true;
         }},
        {"screenshot", "screenshot FILE.png", "write the current frame",
         [session](const ScriptLine& line, std::string* error) {
             if (line.words.size() != 2) {
                 *error = "screenshot wants FILE.png";
                 return false;
             }
             // A picture that cannot be written makes the line fail, which stops the script there.
             return session->screenshot(line.words[1], error);
         }},
        {"draw", "draw on|off",
         "draw each frame (on, the default) or only run the game (off: for bots and long waits; screenshot and "
         "dump stats still draw)",
         [](const ScriptLine& line, std::string* error) {
             const std::string which = line.words.size() == 2 ? line.words[1] : "";
             // With the word limited to these two, comparing with "on" below is enough to tell
             // them apart.
             if (which != "on" && which != "off") {
                 *error = "draw wants on or off";
                 return false;
             }
             // The switch sits on the shared Director rather than on the session, so this row
             // captures nothing.
             Director::shared().setDrawing(which == "on");
             return true;
         }},
        {"dump", "dump tree|view|store|calls|audio|stats [FILE]",
         "JSON of the scene tree, of only the nodes shown (flat: type, parent, centre, size, touch, text, image, "
         "enabled, percent), the store, the platform calls, the audio or the renderer's counters of a frame "
         "(draw calls, quads, vertices, pixels filled), to FILE or standard output",
         [session](const ScriptLine& line, std::string* error) { return Dump(*session, line, error); }},
    };
}

}  // namespace bf
