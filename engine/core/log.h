// log.h - the engine's message log.
//
// Three levels of printf-style messages, written to stderr with a prefix and,
// once a log file is set, appended to that file as well. Used for problems
// the player never sees (a missing sound, a damaged save file) so that they
// can be found afterwards. The terminal shows warnings and errors only; the
// info lines (the event log) reach it with setLogVerbose(true), and the log
// file always.
#pragma once

#include <string>

namespace bf {

#if defined(__GNUC__)
#define BF_PRINTF_FORMAT(fmtIndex, argIndex) __attribute__((format(printf, fmtIndex, argIndex)))
#else
#define BF_PRINTF_FORMAT(fmtIndex, argIndex)
#endif

void logInfo(const char* fmt, ...) BF_PRINTF_FORMAT(1, 2);
void logWarn(const char* fmt, ...) BF_PRINTF_FORMAT(1, 2);
void logError(const char* fmt, ...) BF_PRINTF_FORMAT(1, 2);

// Starts every following line with "[programName]".
void setLogProgramName(const std::string& programName);

// Whether info lines are written to stderr too (off by default).
void setLogVerbose(bool on);
bool isLogVerbose();

// Also appends every following message to the file at `path`; an empty path
// stops writing to a file. Returns false when the file cannot be opened.
bool setLogFile(const std::string& path);

}  // namespace bf
