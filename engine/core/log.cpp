// log.cpp - writes engine messages to stderr and optionally to a log file.
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace bf {

namespace {

// The background loader may log while the main thread does, so one lock
// keeps lines whole.
std::mutex g_logMutex;
FILE* g_logFile = nullptr;

constexpr const char* kPrefix = "[brassfern]";

// Formats one message and writes it to stderr and the log file.
void writeLine(const char* level, const char* fmt, va_list args) {
    char buffer[2048];
    vsnprintf(buffer, sizeof buffer, fmt, args);
    std::lock_guard<std::mutex> lock(g_logMutex);
    fprintf(stderr, "%s %s: %s\n", kPrefix, level, buffer);
    if (g_logFile) {
        fprintf(g_logFile, "%s %s: %s\n", kPrefix, level, buffer);
        fflush(g_logFile);
    }
}

}  // namespace

void logInfo(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    writeLine("info", fmt, args);
    va_end(args);
}

void logWarn(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    writeLine("warning", fmt, args);
    va_end(args);
}

void logError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    writeLine("error", fmt, args);
    va_end(args);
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
        fprintf(stderr, "%s error: cannot open log file %s\n", kPrefix, path.c_str());
        return false;
    }
    return true;
}

}  // namespace bf
