// scheduler.cpp - per-frame updates and interval timers (see scheduler.h).
#include "engine/scene/scheduler.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/node.h"

namespace bf {

namespace {

// Slack when comparing accumulated frame times with an interval, so that six
// frames of 1/60 s count as a full 0.1 s despite rounding.
constexpr double kTimeEpsilon = 1e-6;
// Upper bound of catch-up calls of one timer in one frame, so that a huge
// frame time (a debugger pause) cannot hang the game; the rest is dropped.
constexpr unsigned kMaxCatchUpCalls = 10000;

}  // namespace

// ---------------------------------------------------------------------------
// Pause bookkeeping
// ---------------------------------------------------------------------------

bool Scheduler::hasLiveEntries(void* target) const {
    for (const auto& u : updates_)
        if (u.target == target && !u.dead) return true;
    for (const auto& u : pendingUpdates_)
        if (u.target == target && !u.dead) return true;
    for (const auto& t : timers_)
        if (t->target == target && !t->dead) return true;
    return false;
}

bool Scheduler::pausedForNewEntry(void* target, bool requested) {
    if (hasLiveEntries(target)) return isTargetPaused(target);
    if (requested)
        pausedTargets_.insert(target);
    else
        pausedTargets_.erase(target);
    return requested;
}

void Scheduler::pauseTarget(void* target) {
    pausedTargets_.insert(target);
    for (auto& u : updates_)
        if (u.target == target) u.paused = true;
    for (auto& u : pendingUpdates_)
        if (u.target == target) u.paused = true;
    for (auto& t : timers_)
        if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    pausedTargets_.erase(target);
    for (auto& u : updates_)
        if (u.target == target) u.paused = false;
    for (auto& u : pendingUpdates_)
        if (u.target == target) u.paused = false;
    for (auto& t : timers_)
        if (t->target == target) t->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const { return pausedTargets_.count(target) != 0; }

// ---------------------------------------------------------------------------
// Per-frame updates
// ---------------------------------------------------------------------------

void Scheduler::insertUpdate(UpdateEntry e) {
    // After every entry of lower or equal priority: equal priorities keep
    // their scheduling order.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), e.priority,
                                [](int p, const UpdateEntry& x) { return p < x.priority; });
    updates_.insert(pos, std::move(e));
}

void Scheduler::scheduleUpdate(void* target, int priority, Callback fn, bool paused) {
    if (!fn) return;
    unscheduleUpdate(target);
    UpdateEntry e{target, priority, nextOrder_++, std::move(fn), false, false};
    e.paused = pausedForNewEntry(target, paused);
    if (updating_)
        pendingUpdates_.push_back(std::move(e));
    else
        insertUpdate(std::move(e));
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& u : updates_)
        if (u.target == target) u.dead = true;
    for (auto& u : pendingUpdates_)
        if (u.target == target) u.dead = true;
    needsCompaction_ = true;
    if (!updating_) compact();
}

// ---------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------

void Scheduler::schedule(Callback fn, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    if (!fn) return;
    unschedule(key, target);
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    t->forever = repeat == kRepeatForever;
    t->waitingDelay = t->delay > 0.0f;
    t->dead = false;
    t->elapsed = 0.0;
    t->timesCalled = 0;
    t->paused = pausedForNewEntry(target, paused);
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (auto& t : timers_)
        if (t->target == target && t->key == key) t->dead = true;
    needsCompaction_ = true;
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    for (const auto& t : timers_)
        if (t->target == target && t->key == key && !t->dead) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& u : updates_)
        if (u.target == target) u.dead = true;
    for (auto& u : pendingUpdates_)
        if (u.target == target) u.dead = true;
    for (auto& t : timers_)
        if (t->target == target) t->dead = true;
    // The pointer may be reused by a new object, which must not start paused.
    pausedTargets_.erase(target);
    needsCompaction_ = true;
    if (!updating_) compact();
}

void Scheduler::unscheduleAll() {
    for (auto& u : updates_) u.dead = true;
    for (auto& u : pendingUpdates_) u.dead = true;
    for (auto& t : timers_) t->dead = true;
    pausedTargets_.clear();
    needsCompaction_ = true;
    if (!updating_) compact();
}

// Advances one timer by dt and makes the calls that became due.
void Scheduler::runTimer(Timer& t, float dt) {
    t.elapsed += dt;
    auto finishedAll = [&t] { return !t.forever && t.timesCalled > t.repeat; };

    bool calledThisFrame = false;
    if (t.waitingDelay) {
        if (t.elapsed + kTimeEpsilon < t.delay) return;
        t.waitingDelay = false;
        t.elapsed -= t.delay;
        ++t.timesCalled;
        calledThisFrame = true;
        t.fn(t.delay);
        if (t.dead) return;
        if (finishedAll()) {
            t.dead = true;
            return;
        }
    }

    if (t.interval <= 0.0f) {
        // Every frame: one call with the frame time. The frame that ended the
        // delay already made its call.
        if (calledThisFrame) {
            t.elapsed = 0.0;
            return;
        }
        float passed = static_cast<float>(t.elapsed);
        t.elapsed = 0.0;
        ++t.timesCalled;
        t.fn(passed);
        if (!t.dead && finishedAll()) t.dead = true;
        return;
    }

    unsigned calls = 0;
    while (t.elapsed + kTimeEpsilon >= t.interval) {
        if (++calls > kMaxCatchUpCalls) {
            logWarn("scheduler: timer '%s' fell %.1f s behind; dropping the backlog", t.key.c_str(), t.elapsed);
            t.elapsed = 0.0;
            break;
        }
        t.elapsed -= t.interval;
        ++t.timesCalled;
        t.fn(t.interval);
        if (t.dead) return;
        if (finishedAll()) {
            t.dead = true;
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

void Scheduler::update(float dt) {
    if (updating_) {
        logError("scheduler: update() called from inside a scheduled callback; ignored");
        return;
    }
    dt *= timeScale_;
    updating_ = true;

    // Updates by priority. Entries added meanwhile wait in pendingUpdates_,
    // so updates_ neither grows nor moves during the pass.
    for (size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry& u = updates_[i];
        if (u.dead || u.paused) continue;
        u.fn(dt);
    }

    // Timers, each advanced once. Timers added meanwhile are appended and
    // first run next frame; each Timer lives on the heap, so a reference to
    // it stays valid while the vector grows.
    const size_t timerCount = timers_.size();
    for (size_t i = 0; i < timerCount; ++i) {
        Timer& t = *timers_[i];
        if (t.dead || t.paused) continue;
        runTimer(t, dt);
    }

    updating_ = false;
    if (!pendingUpdates_.empty()) needsCompaction_ = true;
    compact();
}

void Scheduler::compact() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const UpdateEntry& u) { return u.dead; }),
                   updates_.end());
    std::vector<UpdateEntry> pending;
    pending.swap(pendingUpdates_);
    for (auto& u : pending)
        if (!u.dead) insertUpdate(std::move(u));
    timers_.erase(
        std::remove_if(timers_.begin(), timers_.end(), [](const std::unique_ptr<Timer>& t) { return t->dead; }),
        timers_.end());
}

Scheduler& SharedScheduler() {
    // Never destroyed: nodes that die during exit still unschedule themselves.
    static Scheduler* scheduler = new Scheduler();
    return *scheduler;
}

}  // namespace bf
