// test_clock.cpp - the wall clock: manual mode, moving it forward, and local
// calendar conversions including out-of-range days.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "engine/core/clock.h"

namespace {

// The clock is shared by the whole process, so anything a test changes would leak into the next
// one. The fixture puts it back in TearDown, which runs even after a failed expectation.
class ClockTest : public ::testing::Test {
protected:
    void TearDown() override {
        // A source set by a test may capture a local variable by reference, so it must be gone
        // before another test reads the clock. useSystem() alone would not remove it.
        bf::clock::setRealSource({});
        bf::clock::useSystem();
    }
};

TEST_F(ClockTest, ManualClockOnlyMovesWhenTold) {
    bf::clock::set(1'700'000'000);
    EXPECT_TRUE(bf::clock::isManual());
    EXPECT_EQ(bf::clock::now(), 1'700'000'000);
    EXPECT_EQ(bf::clock::now(), 1'700'000'000);
    // now() gives whole seconds while the fraction is kept underneath: 0.4 does not show, but 0.4
    // + 0.6 carries into the next second. If each call dropped its fraction, both steps would be
    // lost.
    bf::clock::advance(0.4);
    EXPECT_EQ(bf::clock::now(), 1'700'000'000);
    EXPECT_DOUBLE_EQ(bf::clock::nowPrecise(), 1'700'000'000.4);
    bf::clock::advance(0.6);
    EXPECT_EQ(bf::clock::now(), 1'700'000'001);
    bf::clock::advance(3600);
    EXPECT_EQ(bf::clock::now(), 1'700'003'601);
    bf::clock::set(5);
    EXPECT_EQ(bf::clock::now(), 5);
}

TEST_F(ClockTest, AdvanceInRealModeAddsAnOffsetUntilUseSystem) {
    // The .75 shows that now() cuts the fraction off and does not round up to 1'000'001.
    double real = 1'000'000.75;
    bf::clock::setRealSource([&real] { return real; });
    EXPECT_FALSE(bf::clock::isManual());
    EXPECT_EQ(bf::clock::now(), 1'000'000);
    bf::clock::advance(120);
    EXPECT_EQ(bf::clock::now(), 1'000'120);
    real += 10;  // the real time keeps running under the offset
    EXPECT_EQ(bf::clock::now(), 1'000'130);
    // A NaN added to the offset would turn every later reading into NaN.
    bf::clock::advance(std::nan(""));  // NaN is ignored
    EXPECT_EQ(bf::clock::now(), 1'000'130);
    // Drops the 120 second offset but keeps the installed source, so 1'000'010.75 reads as
    // 1'000'010.
    bf::clock::useSystem();
    EXPECT_EQ(bf::clock::now(), 1'000'010);
}

TEST_F(ClockTest, DefaultSourceIsTheSystemClock) {
    // A second may tick over between the calls, so the reading is bracketed, not compared for
    // equality.
    int64_t before = static_cast<int64_t>(time(nullptr));
    int64_t now = bf::clock::now();
    int64_t after = static_cast<int64_t>(time(nullptr));
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST_F(ClockTest, LocalCalendarRoundTrip) {
    struct Case {
        int year, month, day, hour, minute, second;
    };
    const Case cases[] = {
        {2026, 1, 1, 0, 0, 0},     {2026, 2, 28, 17, 0, 0}, {2024, 2, 29, 12, 30, 15},
        {2026, 7, 15, 23, 59, 59}, {2030, 12, 31, 9, 5, 1},
    };
    for (const Case& c : cases) {
        // The epoch value depends on the machine's time zone, so only the calendar fields are
        // compared after the way back.
        int64_t epoch = bf::clock::fromLocal(c.year, c.month, c.day, c.hour, c.minute, c.second);
        std::tm tm = bf::clock::local(epoch);
        EXPECT_EQ(tm.tm_year + 1900, c.year);
        EXPECT_EQ(tm.tm_mon + 1, c.month);
        EXPECT_EQ(tm.tm_mday, c.day);
        EXPECT_EQ(tm.tm_hour, c.hour);
        EXPECT_EQ(tm.tm_min, c.minute);
        EXPECT_EQ(tm.tm_sec, c.second);
    }
}

TEST_F(ClockTest, DaysPastTheMonthEndRollIntoTheNextMonth) {
    struct Case {
        int year, month, day;
        int wantYear, wantMonth, wantDay;
    };
    const Case cases[] = {
        {2026, 2, 30, 2026, 3, 2},                              // not a leap year
        {2024, 2, 30, 2024, 3, 1},                              // leap year
        {2026, 4, 31, 2026, 5, 1}, {2026, 12, 32, 2027, 1, 1},  // into the next year
        {2026, 13, 1, 2027, 1, 1},                              // month past December
        {2026, 3, 0, 2026, 2, 28},                              // day 0 is the last day of the month before
    };
    for (const Case& c : cases) {
        // The hour must stay 17 after the roll: days are carried as calendar days, whatever the
        // length of the days between.
        std::tm tm = bf::clock::local(bf::clock::fromLocal(c.year, c.month, c.day, 17, 0, 0));
        EXPECT_EQ(tm.tm_year + 1900, c.wantYear) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(tm.tm_mon + 1, c.wantMonth) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(tm.tm_mday, c.wantDay) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(tm.tm_hour, 17);
    }
}

TEST_F(ClockTest, ManualClockDrivesTheCalendar) {
    int64_t evening = bf::clock::fromLocal(2026, 2, 28, 23, 59, 50);
    bf::clock::set(evening);
    // 23:59:50 plus 15 seconds is 00:00:05, and as 2026 has no February 29 the date becomes March
    // 1.
    bf::clock::advance(15);
    std::tm tm = bf::clock::local(bf::clock::now());
    EXPECT_EQ(tm.tm_mon + 1, 3);
    EXPECT_EQ(tm.tm_mday, 1);
    EXPECT_EQ(tm.tm_hour, 0);
    EXPECT_EQ(tm.tm_sec, 5);
}

}  // namespace
