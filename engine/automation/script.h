// script.h - the automation script: one command a line, split into words as
// words.h says (a word starting with '#' starts a comment, a quoted word may
// hold blanks and '#'), except that the argument of a command that takes the
// whole line, such as tap-text, is the rest of the line as written. A line
// holding a NUL byte is refused. Each line is looked up in one table of commands (the engine's,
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
// Runs the lines of `in` while `keepGoing()` holds. The first bad line (an
// unknown or failing command, a NUL byte, a line over a mebibyte) is reported
// on stderr as "NAME:LINE: message" and ends the run with kScriptErrorStatus;
// 0 otherwise.
int RunScript(const std::vector<ScriptCommand>& commands, std::istream& in, const std::string& name,
              const std::function<bool()>& keepGoing);

// Opens the script file `path` for RunScript: a regular file or a named pipe.
// False with a message for a missing or unreadable file, a folder or a device.
bool OpenScriptFile(const std::string& path, std::ifstream* in, std::string* error);

// The command list of --help: one line a command, usage then summary.
std::string CommandListText(const std::vector<ScriptCommand>& commands);
// The README's command table (Markdown), one row a command.
std::string CommandTableMarkdown(const std::vector<ScriptCommand>& commands);

}  // namespace bf
