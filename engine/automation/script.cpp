// script.cpp - runs script lines against the command table and writes the
// table out for --help and the README.
#include "engine/automation/script.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>

#include "engine/automation/words.h"

namespace bf {

namespace {

// The longest script line read, in bytes: a line that never ends (a device
// of zeros on standard input) stops the script instead of filling memory.
constexpr size_t kMaxScriptLineBytes = 1 << 20;
constexpr const char* kNulByteMessage = "the line holds a NUL byte";

const ScriptCommand* Find(const std::vector<ScriptCommand>& commands, const std::string& name) {
    for (const ScriptCommand& c : commands)
        if (c.name == name) return &c;
    return nullptr;
}

enum class LineRead { Line, End, Nul, TooLong };

// Reads one line (without its '\n') into *line. Stops at once at a NUL byte
// or at a line longer than kMaxScriptLineBytes.
LineRead ReadScriptLine(std::istream& in, std::string* line) {
    line->clear();
    std::streambuf* buf = in.rdbuf();
    while (true) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) return line->empty() ? LineRead::End : LineRead::Line;
        if (c == '\n') return LineRead::Line;
        if (c == '\0') return LineRead::Nul;
        if (line->size() == kMaxScriptLineBytes) return LineRead::TooLong;
        line->push_back(char(c));
    }
}

}  // namespace

bool ExecuteScriptLine(const std::vector<ScriptCommand>& commands, const std::string& rawLine, std::string* error) {
    if (rawLine.find('\0') != std::string::npos) {
        *error = kNulByteMessage;
        return false;
    }
    const std::vector<std::string> plain = SplitAtBlanks(rawLine);
    if (plain.empty() || plain[0][0] == '#') return true;
    const ScriptCommand* command = Find(commands, plain[0]);
    ScriptLine parsed;
    if (command && command->takesWholeLine) {
        // The argument is the rest of the line as written: '#' and quotes are text.
        parsed.words = plain;
        parsed.rest = RestAfterFirstWord(rawLine);
    } else {
        if (!SplitScriptWords(rawLine, &parsed.words, error)) return false;
        if (parsed.words.empty()) return true;
        parsed.rest = TextFromWord(rawLine, 1);
        command = Find(commands, parsed.words[0]);
    }
    if (!command) {
        *error = "unknown command '" + parsed.words[0] + "'";
        return false;
    }
    return command->run(parsed, error);
}

int RunScript(const std::vector<ScriptCommand>& commands, std::istream& in, const std::string& name,
              const std::function<bool()>& keepGoing) {
    std::string line;
    int number = 0;
    while (keepGoing()) {
        const LineRead read = ReadScriptLine(in, &line);
        if (read == LineRead::End) break;
        ++number;
        std::string error;
        if (read == LineRead::Nul)
            error = kNulByteMessage;
        else if (read == LineRead::TooLong)
            error = "the line is longer than " + std::to_string(kMaxScriptLineBytes) + " bytes";
        else if (ExecuteScriptLine(commands, line, &error))
            continue;
        std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), number, error.c_str());
        return kScriptErrorStatus;
    }
    return 0;
}

bool OpenScriptFile(const std::string& path, std::ifstream* in, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    const std::string named = "cannot read script '" + path + "'";
    if (ec || !fs::exists(status)) {
        *error = named + ": there is no such file";
        return false;
    }
    if (fs::is_directory(status)) {
        *error = named + ": it is a folder";
        return false;
    }
    // A pipe is a stream of lines like a file; a device is not a script.
    if (!fs::is_regular_file(status) && !fs::is_fifo(status)) {
        *error = named + ": it is a device, not a file";
        return false;
    }
    in->open(path, std::ios::binary);
    if (!*in) {
        *error = named;
        return false;
    }
    return true;
}

std::string CommandListText(const std::vector<ScriptCommand>& commands) {
    size_t width = 0;
    for (const ScriptCommand& c : commands) width = std::max(width, c.usage.size());
    std::string out =
        "script commands (one a line; a word starting with '#' starts a comment; \"...\" is one word that may hold\n"
        "blanks and '#'; X Y are design points from the screen centre, y up):\n";
    for (const ScriptCommand& c : commands)
        out += "  " + c.usage + std::string(width + 2 - c.usage.size(), ' ') + c.summary + "\n";
    return out;
}

std::string CommandTableMarkdown(const std::vector<ScriptCommand>& commands) {
    std::string out = "| command | what it does |\n|---|---|\n";
    for (const ScriptCommand& c : commands) {
        // A '|' inside a cell would end it: Markdown wants it escaped.
        std::string usage;
        for (char ch : c.usage) usage += ch == '|' ? std::string("\\|") : std::string(1, ch);
        out += "| `" + usage + "` | " + c.summary + " |\n";
    }
    return out;
}

}  // namespace bf
