// clock.h - the wall clock every game timer reads.
//
// Timers that must survive the app being closed (loan start times, territory
// returns, the last advertising post) are epoch seconds, and the daily return
// uses local calendar time. All of them read the time here so that tests and
// automation scripts can set the clock or move it forward.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace bf {
namespace clock {

// The latest moment the clock may stand at or anything may be timed for
// (9999-12-31 23:59:59 UTC): every time computed from it still fits 64-bit
// seconds and a four-digit year.
constexpr int64_t kLatestTime = 253402300799LL;

// Current wall time in whole epoch seconds (rounded down).
int64_t now();
// Current wall time in epoch seconds with fractions.
double nowPrecise();

// Switches to a manual clock that stands at `epoch` and only moves by advance().
void set(int64_t epoch);
// Moves the clock forward by `seconds`: the manual clock itself, or, in real
// mode, an offset added to the system time.
void advance(double seconds);
// Back to the system time without offset.
void useSystem();
// True while the manual clock is in use.
bool isManual();

// Replaces the real time source (epoch seconds); an empty function restores
// std::chrono::system_clock.
void setRealSource(std::function<double()> source);

// Local calendar time of `epoch`.
std::tm local(int64_t epoch);
// Local calendar time of `epoch` as "YYYY-MM-DD HH:MM:SS".
std::string localText(int64_t epoch);
// Epoch seconds of a local calendar time. Out-of-range fields are normalised
// as mktime does: (2026, 2, 30, ...) is 2 March 2026.
int64_t fromLocal(int year, int month1to12, int day, int hour, int minute, int second);

}  // namespace clock
}  // namespace bf
