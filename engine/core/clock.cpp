// clock.cpp - the real or manual wall clock.
#include "engine/core/clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace bf {
namespace clock {

namespace {

std::mutex g_mutex;
bool g_manual = false;
double g_manualTime = 0;  // epoch seconds of the manual clock
double g_offset = 0;      // added to the real time by advance()
std::function<double()> g_realSource;

double systemSeconds() {
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

double nowPrecise() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_manual) return g_manualTime;
    double real = g_realSource ? g_realSource() : systemSeconds();
    return real + g_offset;
}

int64_t now() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Frames move the manual clock by 1/60 s, which no binary fraction
        // holds exactly: sixty of them must make a whole second, not 0.9999999.
        constexpr double kFrameRoundingTolerance = 1e-4;
        if (g_manual) return static_cast<int64_t>(std::floor(g_manualTime + kFrameRoundingTolerance));
    }
    return static_cast<int64_t>(std::floor(nowPrecise()));
}

void set(int64_t epoch) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_manual = true;
    g_manualTime = static_cast<double>(epoch);
    g_offset = 0;
}

void advance(double seconds) {
    if (!std::isfinite(seconds)) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_manual) {
        g_manualTime += seconds;
    } else {
        g_offset += seconds;
    }
}

void useSystem() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_manual = false;
    g_offset = 0;
}

bool isManual() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_manual;
}

void setRealSource(std::function<double()> source) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_realSource = std::move(source);
}

// --- calendar ------------------------------------------------------------------

std::tm local(int64_t epoch) {
    std::tm out{};
    time_t t = static_cast<time_t>(epoch);
    localtime_r(&t, &out);
    return out;
}

std::string localText(int64_t epoch) {
    const std::tm t = local(epoch);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

int64_t fromLocal(int year, int month1to12, int day, int hour, int minute, int second) {
    std::tm in{};
    in.tm_year = year - 1900;
    in.tm_mon = month1to12 - 1;
    in.tm_mday = day;
    in.tm_hour = hour;
    in.tm_min = minute;
    in.tm_sec = second;
    in.tm_isdst = -1;  // let the C library decide whether summer time applies
    return static_cast<int64_t>(mktime(&in));
}

}  // namespace clock
}  // namespace bf
