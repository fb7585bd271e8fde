// scheduler.h - the per-frame scheduler: per-frame updates of targets (ordered
// by priority) and interval timers identified by (key, target).
//
// Targets are opaque pointers (nodes pass `this`); the scheduler never owns
// or dereferences them. Every entry may be added or removed from inside any
// callback, including the callback removing itself or its whole target:
// removal during a pass only marks entries dead, and the lists are compacted
// after the pass. Entries added during a pass first run in the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace bf {

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // --- per-frame updates --------------------------------------------------
    // fn(dt) every frame; lower priority runs first, equal priorities in the
    // order they were scheduled. A target has at most one update: scheduling
    // it again replaces the previous one.
    void scheduleUpdate(void* target, int priority, Callback fn, bool paused);
    void unscheduleUpdate(void* target);

    // --- timers -------------------------------------------------------------
    // fn(elapsed) every `interval` seconds (0 = every frame), `repeat` + 1
    // times (kRepeatForever = endless), the first call after `delay` (or after
    // one interval when delay is 0). A timer that falls behind catches up
    // with several calls in one frame, each given the interval; an interval
    // of 0 passes the frame time. Scheduling an existing (key, target)
    // replaces that timer.
    void schedule(Callback fn, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // Removes the timers and the update of a target.
    void unscheduleAllForTarget(void* target);
    // Removes everything (shutdown, tests).
    void unscheduleAll();

    // --- pausing ------------------------------------------------------------
    // A paused target's update and timers do not run (timers do not advance).
    // The `paused` argument of scheduleUpdate/schedule sets the state of a
    // target that has nothing scheduled yet; otherwise its state is kept.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // --- driving ------------------------------------------------------------
    // Runs the updates (by priority), then the timers, with dt × time scale.
    void update(float dt);
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

private:
    struct UpdateEntry {
        void* target;
        int priority;
        uint64_t order;  // order of scheduling, keeps equal priorities stable
        Callback fn;
        bool paused;
        bool dead;
    };
    struct Timer {
        void* target;
        std::string key;
        Callback fn;
        float interval;
        unsigned repeat;
        float delay;
        bool forever;
        bool waitingDelay;
        bool paused;
        bool dead;
        double elapsed;
        unsigned timesCalled;
    };

    bool hasLiveEntries(void* target) const;
    // Pause state a new entry of `target` gets (see pauseTarget).
    bool pausedForNewEntry(void* target, bool requested);
    void insertUpdate(UpdateEntry e);
    void runTimer(Timer& t, float dt);
    void compact();

    std::vector<UpdateEntry> updates_;         // sorted by (priority, order)
    std::vector<UpdateEntry> pendingUpdates_;  // added during a pass
    std::vector<std::unique_ptr<Timer>> timers_;
    std::unordered_set<void*> pausedTargets_;
    uint64_t nextOrder_ = 0;
    float timeScale_ = 1.0f;
    bool updating_ = false;
    bool needsCompaction_ = false;
};

// The scheduler the director advances and nodes schedule on.
Scheduler& SharedScheduler();

}  // namespace bf
