// test_scheduler.cpp - the per-frame scheduler: update order, interval timers
// with catch-up, one-shots, pausing, and (un)scheduling from inside callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "engine/scene/scheduler.h"

using bf::kRepeatForever;
using bf::Scheduler;

namespace {

// Distinct addresses to use as targets.
int targetA, targetB, targetC;

}  // namespace

// ---------------------------------------------------------------------------
// Per-frame updates
// ---------------------------------------------------------------------------

TEST(Scheduler, UpdatesRunByPriorityThenSchedulingOrder) {
    // Each test of the plain scheduler builds its own, so nothing is left over from another test;
    // the node tests at the end have to use the shared one.
    Scheduler s;
    std::vector<std::string> calls;
    // Only the addresses serve, as five different targets; the values are never set or read.
    int t[5];
    struct Entry {
        int priority;
        const char* name;
    };
    // Lower numbers run first. The two at -1 come in the order b, e, the two at 0 in the order a,
    // c, and d at 5 comes last.
    const Entry entries[] = {{0, "a"}, {-1, "b"}, {0, "c"}, {5, "d"}, {-1, "e"}};
    for (int i = 0; i < 5; ++i) {
        // Captured by value below, because this string ends with each turn of the loop while the
        // callbacks run later.
        std::string name = entries[i].name;
        s.scheduleUpdate(
            &t[i], entries[i].priority, [&calls, name](float) { calls.push_back(name); }, false);
    }
    s.update(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "e", "a", "c", "d"}));
}

// The timer is scheduled first and still runs second, because all updates of a pass come before
// its timers. The time scale applies to the step before it is handed out: 0.1 * 0.5 = 0.05.
TEST(Scheduler, UpdatesRunBeforeTimersAndReceiveScaledDt) {
    Scheduler s;
    std::vector<std::string> calls;
    float seen = 0;
    s.schedule([&](float) { calls.push_back("timer"); }, &targetA, 0, kRepeatForever, 0, false, "t");
    s.scheduleUpdate(
        &targetB, 0,
        [&](float dt) {
            calls.push_back("update");
            seen = dt;
        },
        false);
    s.setTimeScale(0.5f);
    s.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "timer"}));
    EXPECT_FLOAT_EQ(seen, 0.05f);
}

// A target holds one update at most. The second call replaces both the callback and the priority,
// so the first never runs.
TEST(Scheduler, RescheduledUpdateReplacesTheOldOne) {
    Scheduler s;
    int first = 0, second = 0;
    s.scheduleUpdate(
        &targetA, 0, [&](float) { ++first; }, false);
    s.scheduleUpdate(
        &targetA, 3, [&](float) { ++second; }, false);
    s.update(0.1f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(Scheduler, ChangesDuringAPassAreSafe) {
    Scheduler s;
    std::vector<std::string> calls;
    // a unschedules c (later in the order) and itself, and schedules d; c must
    // not run in this frame, d only from the next one.
    s.scheduleUpdate(
        &targetA, 0,
        [&](float) {
            calls.push_back("a");
            // C has priority 1 and would come next in this very pass, so the removal must count at
            // once and not only after the pass.
            s.unscheduleUpdate(&targetC);
            // The callback goes on using its captures after removing itself, so the scheduler has
            // to keep a running callback alive until it returns.
            s.unscheduleUpdate(&targetA);
            // Priority -10 would sort ahead of a, yet d must neither run in this pass nor upset
            // the walk through the list.
            s.scheduleUpdate(
                &targetB, -10, [&](float) { calls.push_back("d"); }, false);
        },
        false);
    s.scheduleUpdate(
        &targetC, 1, [&](float) { calls.push_back("c"); }, false);
    s.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    s.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "d"}));
}

// ---------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------

TEST(Scheduler, IntervalTimersCatchUp) {
    // A timer that falls behind makes several calls within one update, one for each interval that
    // has passed.
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        int frames;
        float dt;
        int calls;
    };
    // With delay 1.0 and interval 0.5, a step of 2.0 reaches the calls at 1.0, 1.5 and 2.0, so
    // three. Three frames of 0.1 pass 0.25 once and leave 0.05 over. Several cases end exactly on
    // an interval, where a small rounding difference in the summed time could cost a call.
    const Case cases[] = {
        {0.1f, kRepeatForever, 0, 1, 1.0f, 10},        // one long frame catches up
        {0.1f, kRepeatForever, 0, 60, 1.0f / 60, 10},  // six frames per call
        {0.1f, 2, 0, 1, 10.0f, 3},                     // repeat 2 = three calls, then gone
        {0.5f, kRepeatForever, 1.0f, 1, 2.0f, 3},      // the delayed call, then two intervals
        {0.25f, kRepeatForever, 0, 3, 0.1f, 1},
    };
    for (const Case& c : cases) {
        Scheduler s;
        std::vector<float> elapsed;
        s.schedule([&](float e) { elapsed.push_back(e); }, &targetA, c.interval, c.repeat, c.delay, false, "k");
        for (int i = 0; i < c.frames; ++i) s.update(c.dt);
        // Stops the test on a wrong count, as the checks of the single values would then mean
        // little.
        ASSERT_EQ(static_cast<int>(elapsed.size()), c.calls) << "interval " << c.interval << " dt " << c.dt;
        for (size_t i = 0; i < elapsed.size(); ++i) {
            // A caught-up call receives its own share of time and not the length of the frame: the
            // delay for the first call of a delayed timer, the interval for the rest.
            float expected = (i == 0 && c.delay > 0) ? c.delay : c.interval;
            EXPECT_FLOAT_EQ(elapsed[i], expected);
        }
    }
}

// With interval 0 there is nothing to catch up: one call per update, given the whole step. The
// long step of 0.5 still brings a single call. The step is passed on unchanged, so the floats can
// be compared exactly.
TEST(Scheduler, IntervalZeroPassesTheFrameTime) {
    Scheduler s;
    std::vector<float> seen;
    s.schedule([&](float e) { seen.push_back(e); }, &targetA, 0, kRepeatForever, 0, false, "k");
    s.update(0.02f);
    s.update(0.5f);
    EXPECT_EQ(seen, (std::vector<float>{0.02f, 0.5f}));
}

// Repeat 0 means one call. Seventeen frames make 0.283 s, short of the delay, and the eighteenth
// reaches it. The callback receives the delay of 0.3 and not the last frame's 1/60, and the key is
// free again afterwards.
TEST(Scheduler, OneShotFiresOnceAfterItsDelay) {
    Scheduler s;
    int calls = 0;
    float got = 0;
    s.schedule(
        [&](float e) {
            ++calls;
            got = e;
        },
        &targetA, 0, 0, 0.3f, false, "once");
    for (int i = 0; i < 17; ++i) s.update(1.0f / 60);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(s.isScheduled("once", &targetA));
    s.update(1.0f / 60);  // 18 frames = 0.3 s
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(got, 0.3f);
    EXPECT_FALSE(s.isScheduled("once", &targetA));
    s.update(5.0f);
    EXPECT_EQ(calls, 1);
}

// A timer is identified by its target and key together. The second "k" on targetA takes the place
// of the first and fires twice in 1.0 s at interval 0.5, while the one on targetB stands beside
// it.
TEST(Scheduler, RescheduledKeyReplacesTheTimer) {
    Scheduler s;
    int oldCalls = 0, newCalls = 0;
    s.schedule([&](float) { ++oldCalls; }, &targetA, 0.1f, kRepeatForever, 0, false, "k");
    s.schedule([&](float) { ++newCalls; }, &targetA, 0.5f, kRepeatForever, 0, false, "k");
    s.schedule([&](float) {}, &targetB, 0.1f, kRepeatForever, 0, false, "k");  // same key, other target
    s.update(1.0f);
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(newCalls, 2);
    EXPECT_TRUE(s.isScheduled("k", &targetB));
}

TEST(Scheduler, UnscheduleInsideTheCallback) {
    Scheduler s;
    int self = 0, other = 0, later = 0;
    // Unscheduling itself stops the catch-up loop at once.
    s.schedule(
        [&](float) {
            ++self;
            s.unschedule("self", &targetA);
        },
        &targetA, 0.1f, kRepeatForever, 0, false, "self");
    // Removing a whole target (as a dying node does) from another target's timer.
    s.schedule(
        [&](float) {
            ++other;
            s.unscheduleAllForTarget(&targetC);
        },
        &targetB, 0.1f, kRepeatForever, 0, false, "killer");
    // Scheduled after the killer, so the killer's first call removes it before its turn in the
    // same pass.
    s.schedule([&](float) { ++later; }, &targetC, 0.1f, kRepeatForever, 0, false, "victim");
    s.scheduleUpdate(
        &targetC, 0, [&](float) { ++later; }, false);
    s.update(1.0f);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(other, 10);
    // targetC's update ran before the timers; its timer never did.
    EXPECT_EQ(later, 1);
    EXPECT_FALSE(s.isScheduled("self", &targetA));
    EXPECT_FALSE(s.isScheduled("victim", &targetC));
    // A second pass shows that neither the update nor the timer of targetC is still held
    // somewhere.
    s.update(1.0f);
    EXPECT_EQ(later, 1);
}

// The outer timer is a one-shot without delay: it fires in the first update and is gone. The timer
// it adds must not join the pass that is still running.
TEST(Scheduler, TimerAddedInsideACallbackStartsNextFrame) {
    Scheduler s;
    int inner = 0;
    // The inner lambda refers to the test's own locals and not to the outer closure, so it stays
    // valid when the one-shot and its closure are gone.
    s.schedule([&](float) { s.schedule([&](float) { ++inner; }, &targetB, 0, kRepeatForever, 0, false, "inner"); },
               &targetA, 0, 0, 0, false, "outer");
    s.update(0.1f);
    EXPECT_EQ(inner, 0);
    s.update(0.1f);
    EXPECT_EQ(inner, 1);
}

// ---------------------------------------------------------------------------
// Pausing
// ---------------------------------------------------------------------------

TEST(Scheduler, PausedTargetsDoNotAdvance) {
    // Pausing works on the target, so it stops the timer and the update together, and the time the
    // timer had already gathered is kept.
    Scheduler s;
    int ticks = 0, updates = 0;
    s.schedule([&](float) { ++ticks; }, &targetA, 0.5f, kRepeatForever, 0, false, "k");
    s.scheduleUpdate(
        &targetA, 0, [&](float) { ++updates; }, false);
    s.update(0.4f);
    s.pauseTarget(&targetA);
    EXPECT_TRUE(s.isTargetPaused(&targetA));
    // Unpaused, these ten seconds would have brought twenty timer calls.
    s.update(10.0f);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(updates, 1);
    s.resumeTarget(&targetA);
    s.update(0.1f);  // 0.4 + 0.1: the paused time did not count
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(updates, 2);
}

// The paused argument sets the state only when the target has no entries yet. One resume then
// frees both timers, which is why the count goes from 0 straight to 2.
TEST(Scheduler, PausedArgumentAppliesToFreshTargetsOnly) {
    Scheduler s;
    int ticks = 0;
    s.schedule([&](float) { ++ticks; }, &targetA, 0, kRepeatForever, 0, true, "first");
    // A second entry asks for running, but the target keeps its paused state.
    s.schedule([&](float) { ++ticks; }, &targetA, 0, kRepeatForever, 0, false, "second");
    s.update(0.1f);
    EXPECT_EQ(ticks, 0);
    s.resumeTarget(&targetA);
    s.update(0.1f);
    EXPECT_EQ(ticks, 2);
    // Once everything of a target is gone, its pause state is forgotten (a
    // new object may reuse the address).
    s.pauseTarget(&targetA);
    // The target was paused just before, so the false result below can only come from the state
    // being dropped with the last entry.
    s.unscheduleAllForTarget(&targetA);
    EXPECT_FALSE(s.isTargetPaused(&targetA));
}

// ---------------------------------------------------------------------------
// Through nodes
// ---------------------------------------------------------------------------

TEST(Scheduler, NodeDestroyedInsideItsOwnCallback) {
    bf::Node* n = bf::Node::create();
    n->retain();
    // The pool gives up its reference here and leaves the one from retain, so the release inside
    // the callback really is the last.
    bf::DrainAutoreleasePool();
    n->onEnter();  // running, so its schedules are not paused
    int calls = 0;
    // The node dies while its own timer is being run, so the scheduler may touch neither the node
    // nor a removed timer afterwards. The step of 1.0 has room for ten calls; the count of 1 shows
    // that the catch-up loop stopped as well.
    n->schedule(
        [&calls, n](float) {
            ++calls;
            n->release();  // the last reference: the node dies inside its callback
        },
        0.1f, "k");
    // Nodes schedule on the shared scheduler, so the test has to drive that one.
    bf::SharedScheduler().update(1.0f);
    EXPECT_EQ(calls, 1);
    bf::SharedScheduler().update(1.0f);
    EXPECT_EQ(calls, 1);
}

// A node that has not entered has its schedules paused. The first step of 1.0 s therefore does not
// count towards the delay of 0.2, which starts with onEnter and is reached after two steps of 0.1.
TEST(Scheduler, NodeSchedulesWaitUntilTheNodeRuns) {
    bf::Node* n = bf::Node::create();
    n->retain();
    int calls = 0;
    n->scheduleOnce([&](float) { ++calls; }, 0.2f, "once");
    bf::SharedScheduler().update(1.0f);
    EXPECT_EQ(calls, 0);
    n->onEnter();
    bf::SharedScheduler().update(0.1f);
    bf::SharedScheduler().update(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(n->isScheduled("once"));
    // Leaves before the last references go, and the drain ends the node here, so nothing of it
    // remains in the shared scheduler for later tests.
    n->onExit();
    n->release();
    bf::DrainAutoreleasePool();
}
