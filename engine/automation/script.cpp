// script.cpp - runs script lines against the command table and writes the
// table out for --help and the README.
#include "engine/automation/script.h"

#include <algorithm>
#include <cstdio>
#include <istream>

#include "engine/automation/words.h"

namespace bf {

namespace {

const ScriptCommand* Find(const std::vector<ScriptCommand>& commands, const std::string& name) {
    for (const ScriptCommand& c : commands)
        if (c.name == name) return &c;
    return nullptr;
}

// The line up to its '#', unless the command takes the whole line.
std::string WithoutComment(const std::vector<ScriptCommand>& commands, const std::string& line) {
    const std::vector<std::string> first = SplitWords(line);
    const ScriptCommand* command = first.empty() ? nullptr : Find(commands, first[0]);
    if (command && command->takesWholeLine) return line;
    const size_t hash = line.find('#');
    return hash == std::string::npos ? line : line.substr(0, hash);
}

}  // namespace

bool ExecuteScriptLine(const std::vector<ScriptCommand>& commands, const std::string& rawLine, std::string* error) {
    const std::vector<std::string> first = SplitWords(rawLine);
    if (first.empty() || first[0][0] == '#') return true;
    const std::string line = WithoutComment(commands, rawLine);
    ScriptLine parsed{SplitWords(line), RestAfterFirstWord(line)};
    if (parsed.words.empty()) return true;
    const ScriptCommand* command = Find(commands, parsed.words[0]);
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
    while (keepGoing() && std::getline(in, line)) {
        ++number;
        std::string error;
        if (!ExecuteScriptLine(commands, line, &error)) {
            std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), number, error.c_str());
            return kScriptErrorStatus;
        }
    }
    return 0;
}

std::string CommandListText(const std::vector<ScriptCommand>& commands) {
    size_t width = 0;
    for (const ScriptCommand& c : commands) width = std::max(width, c.usage.size());
    std::string out =
        "script commands (one a line, '#' starts a comment; X Y are design points from the screen centre, y up):\n";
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
