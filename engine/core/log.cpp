// log.cpp - writes engine messages to stderr and optionally to a log file.
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace bf {

namespace {

// The background loader may log while the main thread does, so one lock
// keeps lines whole.
std::mutex g_logMutex;
FILE* g_logFile = nullptr;

// Info lines on stderr as well (--verbose).
bool g_verbose = false;

// "[NAME]" of the running program; empty until the session names it.
std::string g_prefix;

// Formats one message and writes it to stderr (unless `quiet`) and the log file.
void writeLine(const char* level, bool quiet, const char* fmt, va_list args) {
    char buffer[2048];
    vsnprintf(buffer, sizeof buffer, fmt, args);
    std::lock_guard<std::mutex> lock(g_logMutex);
    const char* space = g_prefix.empty() ? "" : " ";
    if (!quiet) fprintf(stderr, "%s%s%s: %s\n", g_prefix.c_str(), space, level, buffer);
    if (g_logFile) {
        fprintf(g_logFile, "%s%s%s: %s\n", g_prefix.c_str(), space, level, buffer);
        fflush(g_logFile);
    }
}

}  // namespace

void logInfo(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    writeLine("info", !g_verbose, fmt, args);
    va_end(args);
}

void logWarn(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    writeLine("warning", false, fmt, args);
    va_end(args);
}

void logError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    writeLine("error", false, fmt, args);
    va_end(args);
}

void setLogVerbose(bool on) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_verbose = on;
}

bool isLogVerbose() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_verbose;
}

void setLogProgramName(const std::string& programName) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_prefix = programName.empty() ? "" : "[" + programName + "]";
}

bool setLogFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logFile) {
        fclose(g_logFile);
        g_logFile = nullptr;
    }
    if (path.empty()) return true;
    g_logFile = fopen(path.c_str(), "a");
    if (!g_logFile) {
        fprintf(stderr, "%s%serror: cannot open log file %s\n", g_prefix.c_str(), g_prefix.empty() ? "" : " ",
                path.c_str());
        return false;
    }
    return true;
}

}  // namespace bf
