// script.h - the automation script: one command a line, '#' starts a comment
// (except inside the argument of a command that takes the whole line, such as
// tap-text). Each line is looked up in one table of commands (the engine's,
// then the program's, see ScriptCommand in application.h). The same table
// prints the command list of --help and the README's command table, so every
// command is written down once.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/application.h"

namespace bf {

// Exit status of a script that stopped at a bad line.
constexpr int kScriptErrorStatus = 3;

// Runs one line. Blank and comment lines do nothing and succeed; an unknown
// command or a failing one returns false with a message.
bool ExecuteScriptLine(const std::vector<ScriptCommand>& commands, const std::string& line, std::string* error);
// Runs the lines of `in` while `keepGoing()` holds. The first bad line is
// reported on stderr as "NAME:LINE: message" and ends the run with
// kScriptErrorStatus; 0 otherwise.
int RunScript(const std::vector<ScriptCommand>& commands, std::istream& in, const std::string& name,
              const std::function<bool()>& keepGoing);

// The command list of --help: one line a command, usage then summary.
std::string CommandListText(const std::vector<ScriptCommand>& commands);
// The README's command table (Markdown), one row a command.
std::string CommandTableMarkdown(const std::vector<ScriptCommand>& commands);

}  // namespace bf
