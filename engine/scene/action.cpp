// action.cpp - the actions and the action manager (see action.h).
#include "engine/scene/action.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/node.h"

namespace bf {

namespace {

// Slack when deciding that accumulated frame times reached a duration, so
// that 60 frames of 1/60 s finish a 1 s action despite rounding.
constexpr double kTimeEpsilon = 1e-6;
// Most cycles RepeatForever runs in one step (guards against tiny inner
// durations combined with a huge frame time).
constexpr unsigned kMaxCyclesPerStep = 10000;

// Hands a new object to the autorelease pool, so create() returns a pointer the caller does not
// own. Whoever wants it beyond the pool's next drain must retain it, as the composites do with
// their members and the manager with its actions.
template <class T>
T* autoreleased(T* obj) {
    obj->autorelease();
    return obj;
}

// Clamps before rounding, so a value pushed out of range by an overshooting ease saturates instead
// of wrapping: 270 gives 255, -12 gives 0, and 127.5 rounds to 128.
uint8_t toChannel(float v) { return static_cast<uint8_t>(std::lround(Clampf(v, 0.0f, 255.0f))); }

// t is not clamped here. Outside 0..1 the line is extended, for example lerp(10, 20, 1.1) is 21,
// which lets overshooting eases show.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Collects non-null members, retained.
std::vector<RefPtr<FiniteTimeAction>> retainMembers(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> out;
    out.reserve(actions.size());
    // Order is kept but indexes may shift: {A, null, B} becomes A at 0 and B at 1. The composites
    // rely on this and never test a member for null.
    for (FiniteTimeAction* a : actions)
        if (a) out.emplace_back(a);
    return out;
}

}  // namespace

// ===========================================================================
// Base classes
// ===========================================================================

Action* Action::reverse() const {
    logWarn("action: this action has no reverse");
    return nullptr;
}

// Gives nullptr without a warning. Sequence, Spawn, Repeat and Ease read that as "cannot be
// reversed" and return nullptr in turn.
FiniteTimeAction* FiniteTimeAction::reverse() const { return nullptr; }

// A negative duration counts as 0, and an action of length 0 finishes on its first step.
ActionInterval::ActionInterval(float duration) { duration_ = std::max(0.0f, duration); }

ActionInterval* ActionInterval::reverse() const { return nullptr; }

// Clears the progress of an earlier run, so one action object can run again after it was stopped.
// Subclasses call this first and then read the node's current values as their starting point.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

// Turns frame time into progress 0..1 for update(). Only an action driven directly uses this;
// members of a Sequence, Spawn, Repeat or Ease get update() from their parent and their own
// elapsed_ stays at 0.
void ActionInterval::step(float dt) {
    if (done_) return;
    elapsed_ += dt;
    // elapsed_ is not cut back to the duration, because RepeatForever needs the surplus: a 1 s
    // action at 0.95 s stepped by 0.1 s ends with 1.05, leaving 0.05 s for the next cycle.
    if (elapsed_ + kTimeEpsilon >= duration_) {
        // Set before update(1), so a nested step() from inside the update returns at once and the
        // final update is delivered once per run.
        done_ = true;
        update(1.0f);
        return;
    }
    // duration_ is above zero here, since a zero duration has already taken the branch above.
    update(Clampf(static_cast<float>(elapsed_ / duration_), 0.0f, 1.0f));
}

ActionInstant* ActionInstant::reverse() const { return nullptr; }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// The first step does everything and dt plays no part. Inside a composite this is bypassed: the
// parent calls update(1) itself.
void ActionInstant::step(float dt) {
    if (done_) return;
    done_ = true;
    update(1.0f);
}

// ===========================================================================
// Interval actions on node properties
// ===========================================================================

// --- MoveBy / MoveTo -------------------------------------------------------

MoveBy* MoveBy::create(float duration, Vec2 delta) { return autoreleased(new MoveBy(duration, delta)); }
// Clones throughout copy the parameters, not the running state, so a clone of a half-finished
// action starts from the beginning.
MoveBy* MoveBy::clone() const { return create(duration_, delta_); }
ActionInterval* MoveBy::reverse() const { return create(duration_, -delta_); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start rather than at creation, so in a sequence the move begins where the previous
    // member left the node.
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    // Computed from the start position each time rather than added to the last one, so rounding
    // does not build up and any other change of position during the run is overwritten. From
    // (10,0) with delta (100,0), t = 0.25 gives (35,0).
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveTo* MoveTo::create(float duration, Vec2 position) { return autoreleased(new MoveTo(duration, position)); }
MoveTo* MoveTo::clone() const { return create(duration_, end_); }

// Turns the destination into a delta and leaves the motion to MoveBy::update(). The base call must
// come first because it reads start_: going from x = 30 to x = 100 gives a delta of 70, worked out
// anew at every start.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - start_;
}

// --- FadeTo / FadeIn / FadeOut ---------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return autoreleased(new FadeTo(duration, opacity)); }
FadeTo* FadeTo::clone() const { return create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    // From 0 to 255 at t = 0.5 the interpolated 127.5 becomes opacity 128. The clamp in toChannel
    // matters when an ease passes t beyond 1.
    if (target_) target_->setOpacity(toChannel(lerp(from_, to_, t)));
}

FadeIn* FadeIn::create(float duration) { return autoreleased(new FadeIn(duration)); }
FadeIn* FadeIn::clone() const { return create(duration_); }
// The opposite fade is built with the same duration and, like any new action, has no link to this
// one.
ActionInterval* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) { return autoreleased(new FadeOut(duration)); }
FadeOut* FadeOut::clone() const { return create(duration_); }
ActionInterval* FadeOut::reverse() const { return FadeIn::create(duration_); }

// --- ScaleTo / ScaleBy -----------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return autoreleased(new ScaleTo(duration, sx, sy)); }
ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(startX_, endX_, t));
    target_->setScaleY(lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleBy* ScaleBy::create(float duration, float sx, float sy) { return autoreleased(new ScaleBy(duration, sx, sy)); }
ScaleBy* ScaleBy::clone() const { return create(duration_, byX_, byY_); }

ActionInterval* ScaleBy::reverse() const {
    // A factor of 0 has no inverse, so there is no reverse and an enclosing Sequence or Spawn
    // cannot be reversed either. Otherwise factors (2, 0.5) reverse to (0.5, 2).
    if (byX_ == 0 || byY_ == 0) return nullptr;
    return create(duration_, 1.0f / byX_, 1.0f / byY_);
}

void ScaleBy::startWithTarget(Node* target) {
    // The base call reads the current scale, which the end values below are derived from, so it
    // must run first. A node at 1.5 scaled by 2 ends at 3; ScaleTo::update() does the
    // interpolation.
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

// --- RotateTo / RotateBy ---------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) { return autoreleased(new RotateTo(duration, degrees)); }
RotateTo* RotateTo::clone() const { return create(duration_, end_); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops whole turns and keeps the sign, so 730 degrees becomes 10. The first update writes
    // this reduced angle, which looks the same on screen.
    start_ = std::fmod(target->getRotation(), 360.0f);
    diff_ = end_ - start_;
    // The shorter way round.
    diff_ = std::fmod(diff_, 360.0f);
    // Brings the difference into -180..180. From 350 to 10 the difference of -340 becomes +20, so
    // the node turns from 350 to 370 and its stored rotation ends at 370, not 10. A difference of
    // exactly 180 or -180 keeps its direction.
    if (diff_ > 180.0f) diff_ -= 360.0f;
    if (diff_ < -180.0f) diff_ += 360.0f;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) { return autoreleased(new RotateBy(duration, degrees)); }
RotateBy* RotateBy::clone() const { return create(duration_, angle_); }
ActionInterval* RotateBy::reverse() const { return create(duration_, -angle_); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Unlike RotateTo, neither the start nor the angle is reduced, so an angle of 720 makes two
    // full turns and the node's rotation value keeps growing over repeated runs.
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + angle_ * t);
}

// --- TintTo / TintBy -------------------------------------------------------

TintTo* TintTo::create(float duration, Color3B color) { return autoreleased(new TintTo(duration, color)); }
TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B(r, g, b)); }
TintTo* TintTo::clone() const { return create(duration_, to_); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(toChannel(lerp(from_.r, to_.r, t)), toChannel(lerp(from_.g, to_.g, t)),
                              toChannel(lerp(from_.b, to_.b, t))));
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return autoreleased(new TintBy(duration, dr, dg, db));
}
TintBy* TintBy::clone() const { return create(duration_, dr_, dg_, db_); }
ActionInterval* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts back.
    return create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_), static_cast<int16_t>(-db_));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    // Each channel is offset from the starting colour and clamped on its own. A channel at 200
    // with +100 stops at 255, so playing the reverse afterwards gives 155 and not the original
    // 200.
    target_->setColor(
        Color3B(toChannel(from_.r + dr_ * t), toChannel(from_.g + dg_ * t), toChannel(from_.b + db_ * t)));
}

// --- DelayTime -------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return autoreleased(new DelayTime(duration)); }
DelayTime* DelayTime::clone() const { return create(duration_); }
// A pause is its own reverse. Returning a real action here keeps sequences that contain delays
// reversible.
ActionInterval* DelayTime::reverse() const { return create(duration_); }

// --- Blink -----------------------------------------------------------------

Blink* Blink::create(float duration, int blinks) { return autoreleased(new Blink(duration, blinks)); }
Blink* Blink::clone() const { return create(duration_, blinks_); }
ActionInterval* Blink::reverse() const { return clone(); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Remembered so that both the normal end and an early stop() can put it back; a node that was
    // hidden before blinking is hidden again afterwards.
    originalVisible_ = target->isVisible();
}

// Each of the `blinks` slices is hidden in its first half, shown in its second.
void Blink::update(float t) {
    if (!target_) return;
    // Handled apart because fmod at t = 1 would land on a slice border and could leave the node
    // hidden.
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.0f / static_cast<float>(blinks_);
    // Position inside the current slice. With 2 blinks a slice is 0.5 long: t = 0.6 gives 0.1,
    // hidden, and t = 0.9 gives 0.4, shown.
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice * 0.5f);
}

void Blink::stop() {
    // Restores visibility before the base stop(), while target_ is still set, so a blink cut short
    // does not leave the node hidden.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

// ===========================================================================
// Composite actions
// ===========================================================================

// --- Sequence --------------------------------------------------------------

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> members) : ActionInterval(0), members_(std::move(members)) {
    // Running end times in seconds: members of 1, 0 and 2 s give ends 1, 1 and 3. An instant
    // member therefore shares its end with the one before it.
    double end = 0;
    for (const auto& m : members_) {
        end += m->getDuration();
        ends_.push_back(end);
    }
    duration_ = static_cast<float>(end);
    states_.assign(members_.size(), State::Idle);
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Sequence(retainMembers(actions)));
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& m : members_) copies.push_back(m->clone());
    return create(copies);
}

// Plays the reversed members in opposite order: move by +10 then wait becomes wait then move by
// -10. One member without a reverse makes the whole result nullptr.
ActionInterval* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

// Members are not started here. update() starts each one when time reaches it, so that it reads
// the node's values as its predecessors left them.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    states_.assign(members_.size(), State::Idle);
}

void Sequence::stop() {
    for (size_t i = 0; i < members_.size(); ++i) {
        // At most the running member needs stopping, since finished ones were stopped in update().
        // Its state is changed before the call so that a nested stop() does not stop it twice.
        if (states_[i] == State::Running) {
            states_[i] = State::Idle;
            members_[i]->stop();
        }
    }
    ActionInterval::stop();
}

// Maps overall progress to a time, rewinds members after that time, completes those before it and
// gives the rest to the current one. With ends 1, 1 and 3, t = 0.5 is 1.5 s: members 0 and 1 are
// completed first, then member 2 gets 0.25.
void Sequence::update(float t) {
    const size_t n = members_.size();
    if (n == 0 || !target_) return;
    Node* target = target_;
    // At the end the exact double sum is used instead of the product with the float duration_, so
    // rounding cannot leave the last member short of its end.
    const double now = t >= 1.0f ? ends_.back() : static_cast<double>(t) * duration_;

    // The member `now` falls in: the first one ending after it (n = past all).
    size_t current = 0;
    while (current < n && !(now < ends_[current])) ++current;

    // Time went backwards (a reversed or elastic ease): members after the
    // current one are rewound so they can play again.
    for (size_t i = n; i-- > current + 1;) {
        // Only a running member is set back to its own start. One that had finished is just marked
        // idle, and its effect on the node stays until it plays again.
        if (states_[i] == State::Running) {
            members_[i]->update(0.0f);
            if (!target_) return;
            members_[i]->stop();
        }
        states_[i] = State::Idle;
    }

    // Every member before the current one runs to its end, in order.
    for (size_t i = 0; i < current && i < n; ++i) {
        // Keeps each completed member to a single end, so a CallFunc is not called again on every
        // later frame.
        if (states_[i] == State::Finished) continue;
        // A long frame can pass a member that was never started. It is still started and ended, so
        // its final effect and any call-back are not lost.
        if (states_[i] == State::Idle) {
            members_[i]->startWithTarget(target);
            states_[i] = State::Running;
        }
        members_[i]->update(1.0f);
        // A member may stop the whole sequence (a call-back removing the node).
        if (!target_) return;
        // Marked before stop(), so that a Sequence::stop() reached from inside that call leaves
        // this member alone.
        states_[i] = State::Finished;
        members_[i]->stop();
    }

    if (current < n) {
        // Time moved back into a member that had already ended. It starts afresh and takes the
        // node's present values as its starting point.
        if (states_[current] == State::Finished) states_[current] = State::Idle;
        if (states_[current] == State::Idle) {
            members_[current]->startWithTarget(target);
            states_[current] = State::Running;
        }
        const double start = current == 0 ? 0.0 : ends_[current - 1];
        const double length = ends_[current] - start;  // > 0: now lies inside it
        // Progress within this member alone: with ends 1 and 3, a time of 1.5 s gives (1.5 - 1) /
        // 2 = 0.25.
        members_[current]->update(Clampf(static_cast<float>((now - start) / length), 0.0f, 1.0f));
    }
}

// --- Spawn -----------------------------------------------------------------

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> members) : ActionInterval(0), members_(std::move(members)) {
    // The spawn lasts as long as its longest member; with no members it lasts 0 and ends on the
    // first step.
    float longest = 0;
    for (const auto& m : members_) longest = std::max(longest, m->getDuration());
    duration_ = longest;
    states_.assign(members_.size(), State::Idle);
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Spawn(retainMembers(actions)));
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& m : members_) copies.push_back(m->clone());
    return create(copies);
}

// Each member is reversed but all still start together. With members of 1 s and 3 s, the reversed
// 1 s member plays during the first second, not the last.
ActionInterval* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (const auto& m : members_) {
        FiniteTimeAction* r = m->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    states_.assign(members_.size(), State::Idle);
}

void Spawn::stop() {
    for (size_t i = 0; i < members_.size(); ++i) {
        // Includes members at their end, since a spawn, unlike a sequence, keeps those started
        // until now.
        if (states_[i] != State::Idle) {
            states_[i] = State::Idle;
            members_[i]->stop();
        }
    }
    ActionInterval::stop();
}

// Each member runs on its own duration: a shorter one ends early (one
// update(1)) and waits. Members that span the whole spawn get t itself, so an
// overshooting ease (back, elastic) reaches them unchanged. Members stay
// started until the spawn stops.
void Spawn::update(float t) {
    if (!target_) return;
    Node* target = target_;
    const double now = static_cast<double>(t) * duration_;
    for (size_t i = 0; i < members_.size(); ++i) {
        FiniteTimeAction* m = members_[i].get();
        const double d = m->getDuration();
        // Members start with the first update rather than in startWithTarget(), all on that same
        // update.
        if (states_[i] == State::Idle) {
            m->startWithTarget(target);
            states_[i] = State::Running;
        }
        // The d > 0 test sends instant members to the next branch even when the whole spawn has
        // length 0. In a 2 s spawn at t = 0.5, a 2 s member gets 0.5 while a 0.5 s member gets its
        // single update(1).
        if (d > 0 && d + kTimeEpsilon >= duration_) {
            m->update(t);
        } else if (d <= 0 || t >= 1.0f || now >= d) {
            if (states_[i] == State::AtEnd) continue;
            states_[i] = State::AtEnd;
            m->update(1.0f);
        } else {
            // Also brings back a member that had ended when time runs backwards, so its end can be
            // delivered again later.
            states_[i] = State::Running;
            m->update(Clampf(static_cast<float>(now / d), 0.0f, 1.0f));
        }
        // A member may stop the whole spawn (a call-back removing the node).
        if (!target_) return;
    }
}

// --- Repeat ----------------------------------------------------------------

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action ? action->getDuration() * static_cast<float>(times) : 0), inner_(action), times_(times) {}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        logError("Repeat: no action to repeat");
        return nullptr;
    }
    return autoreleased(new Repeat(action, times));
}

// inner_ is never null here because create() refuses a null action.
Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

ActionInterval* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action is not started yet; update() does that at the beginning of each cycle.
    completed_ = 0;
    innerRunning_ = false;
}

void Repeat::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

// Three repeats at t = 0.5 stand at position 1.5: one cycle is completed and the second gets 0.5.
// An instant inner action makes the total length 0, so all its cycles run in a single frame.
void Repeat::update(float t) {
    if (times_ == 0 || !target_) return;
    Node* target = target_;
    const double position = t >= 1.0f ? times_ : static_cast<double>(t) * times_;  // in cycles
    // The slack counts a cycle as complete when rounding leaves the position a hair below a whole
    // number. The min keeps the count within times_.
    const unsigned reached = std::min<unsigned>(times_, static_cast<unsigned>(std::floor(position + kTimeEpsilon)));

    // Finish every cycle this progress passed.
    while (completed_ < reached) {
        if (!innerRunning_) {
            inner_->startWithTarget(target);
            innerRunning_ = true;
        }
        // Each passed cycle gets its own start, end and stop, so a long frame skips none. A MoveBy
        // thus moves on from where the last cycle ended.
        inner_->update(1.0f);
        if (!target_) return;
        // Cleared before inner_->stop(), so that a nested Repeat::stop() does not stop the inner
        // action a second time.
        innerRunning_ = false;
        inner_->stop();
        ++completed_;
    }
    // After the last cycle nothing is restarted, which leaves the node in the inner action's end
    // state.
    if (completed_ < times_) {
        if (!innerRunning_) {
            inner_->startWithTarget(target);
            innerRunning_ = true;
        }
        // completed_ never goes down during a run. If progress falls below it, the difference is
        // negative and the current cycle is held at 0.
        inner_->update(Clampf(static_cast<float>(position - completed_), 0.0f, 1.0f));
    }
}

// --- RepeatForever ---------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        logError("RepeatForever: no action to repeat");
        return nullptr;
    }
    return autoreleased(new RepeatForever(action));
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // The inner action is started at once and driven through step(), not update(), because its own
    // elapsed time decides when a cycle ends.
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // The target tells whether the inner action is running; it may already have been stopped.
    if (inner_->getTarget()) inner_->stop();
    Action::stop();
}

// Steps the inner action; each time it ends, it restarts and receives the
// time left over, so cycles keep their rhythm across frames.
void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    // target_ is tested again each round because a step can run a call-back that stops this
    // action.
    for (unsigned cycles = 0; target_ && inner_->isDone(); ++cycles) {
        // Must be read before the restart, which sets the elapsed time to 0.
        const double over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // An instant cycle runs once per frame; a runaway one stops here too.
        if (inner_->getDuration() <= 0.0f || cycles >= kMaxCyclesPerStep) break;
        // The leftover can be slightly negative when the time slack ended the cycle early, so it
        // is raised to 0.
        inner_->step(static_cast<float>(std::max(0.0, over)));
    }
}

// --- ReverseTime -----------------------------------------------------------

ReverseTime::ReverseTime(ActionInterval* action) : ActionInterval(action->getDuration()), inner_(action) {}

ReverseTime* ReverseTime::create(ActionInterval* action) {
    if (!action) {
        logError("ReverseTime: no action to reverse");
        return nullptr;
    }
    return autoreleased(new ReverseTime(action));
}

ReverseTime* ReverseTime::clone() const { return create(inner_->clone()); }
// Undoing the time reversal gives the plain inner action, so this works even for actions with no
// reverse of their own.
ActionInterval* ReverseTime::reverse() const { return inner_->clone(); }

void ReverseTime::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ReverseTime::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float t) {
    // The inner action starts from the node's present state but is played from its end: for a
    // MoveBy of 100, t = 0.25 puts the node at +75 and t = 1 brings it back to where it started.
    if (target_) inner_->update(1.0f - t);
}

// ===========================================================================
// Instant actions
// ===========================================================================

CallFunc* CallFunc::create(std::function<void()> fn) { return autoreleased(new CallFunc(std::move(fn))); }
CallFunc* CallFunc::clone() const { return create(fn_); }
ActionInstant* CallFunc::reverse() const { return clone(); }

void CallFunc::update(float t) {
    // An empty function is skipped. The function may stop this action or remove the node, so
    // nothing is touched after the call.
    if (fn_) fn_();
}

Show* Show::create() { return autoreleased(new Show()); }
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float t) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float t) {
    if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
// Toggling twice restores the first state, so the reverse is another toggle.
ActionInstant* ToggleVisibility::reverse() const { return create(); }
void ToggleVisibility::update(float t) {
    if (target_) target_->setVisible(!target_->isVisible());
}

Place* Place::create(Vec2 position) { return autoreleased(new Place(position)); }
Place* Place::clone() const { return create(position_); }
void Place::update(float t) {
    if (target_) target_->setPosition(position_);
}

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }
RemoveSelf* RemoveSelf::clone() const { return create(); }
void RemoveSelf::update(float t) {
    // The removal stops this action (cleanup) and may release the node's
    // last parent reference; the action manager still holds the node.
    if (target_) target_->removeFromParent(true);
}

// ===========================================================================
// Ease
// ===========================================================================

Ease::Ease(EaseKind kind, ActionInterval* action, float parameter)
    : ActionInterval(action->getDuration()), kind_(kind), parameter_(parameter), inner_(action) {}

Ease* Ease::create(EaseKind kind, ActionInterval* action) { return create(kind, action, DefaultEaseParameter(kind)); }

Ease* Ease::create(EaseKind kind, ActionInterval* action, float parameter) {
    if (!action) {
        logError("Ease %s: no action to ease", EaseKindName(kind));
        return nullptr;
    }
    return autoreleased(new Ease(kind, action, parameter));
}

Ease* Ease::clone() const { return create(kind_, inner_->clone(), parameter_); }

ActionInterval* Ease::reverse() const {
    // Both parts are reversed: the inner action itself and the kind of curve. The parameter is
    // carried over unchanged.
    ActionInterval* r = inner_->reverse();
    return r ? create(ReverseEaseKind(kind_), r, parameter_) : nullptr;
}

void Ease::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action is started with the ease but only ever gets update() with the bent
    // progress; its own clock does not run.
    inner_->startWithTarget(target);
}

void Ease::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void Ease::update(float t) {
    // The end is passed as exactly 1 whatever the curve returns, so the inner action lands on its
    // final value. In between, the value may leave 0..1.
    if (target_) inner_->update(t >= 1.0f ? 1.0f : EaseValue(kind_, t, parameter_));
}

// ===========================================================================
// The action manager
// ===========================================================================

ActionManager::~ActionManager() { removeAllActions(); }

// A null target is simply not found, because addAction() never stores one.
ActionManager::TargetEntry* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // An action holds the state of one run, so starting it on a second node would overwrite the
    // first. Use clone() to run the same action on several nodes.
    if (action->getTarget()) {
        logError("action manager: an action can run on one node at a time; ignored");
        return;
    }
    TargetEntry* e = find(target);
    if (!e) {
        auto entry = std::make_unique<TargetEntry>();
        entry->target = target;
        // paused counts only for a new entry. A node that already has one keeps its present paused
        // state, whatever the caller passes.
        entry->paused = paused;
        target->retain();  // handed back when its last action goes (compact)
        e = entry.get();
        index_[target] = e;
        targets_.push_back(std::move(entry));
    }
    // Stored before it is started, so code that runs during the start can already find or remove
    // it.
    e->actions.emplace_back(action);
    action->startWithTarget(target);
}

// Empties the slot instead of erasing it, so the indexes used by a running update() stay valid;
// compact() removes the gap later. The slot is cleared before stop() so that a nested removal does
// not find the action again, and keep holds it alive until stop() returns.
void ActionManager::detach(TargetEntry& entry, size_t index) {
    RefPtr<Action> keep = entry.actions[index];
    entry.actions[index].reset();
    needsCompaction_ = true;
    if (keep && keep->getTarget()) keep->stop();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    TargetEntry* e = find(target);
    if (!e) return;
    // The size is read anew each round, so an action added to this node while another is being
    // stopped is removed as well.
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i]) detach(*e, i);
    // During an update the entries must stay in place, so compaction is left to the end of
    // update(). The other removal functions follow the same rule.
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    for (size_t t = 0; t < targets_.size(); ++t) {
        TargetEntry& e = *targets_[t];
        for (size_t i = 0; i < e.actions.size(); ++i)
            if (e.actions[i]) detach(e, i);
    }
    if (!updating_) compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    auto removeFrom = [this, action](TargetEntry& e) {
        for (size_t i = 0; i < e.actions.size(); ++i) {
            if (e.actions[i] == action) {
                detach(e, i);
                return true;
            }
        }
        return false;
    };
    bool found = false;
    // Looks first under the action's own target and falls back to all entries. A member of a
    // composite has a target but no slot of its own, so removing it here does nothing.
    if (TargetEntry* e = find(action->getTarget())) found = removeFrom(*e);
    for (size_t t = 0; !found && t < targets_.size(); ++t) found = removeFrom(*targets_[t]);
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    TargetEntry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        // Stops at the first match in the order of adding; further actions with the same tag keep
        // running.
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            detach(*e, i);
            break;
        }
    }
    if (!updating_) compact();
}

// The result is not retained for the caller, and emptied slots are passed over.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    TargetEntry* e = find(target);
    if (!e) return nullptr;
    for (const auto& a : e->actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    TargetEntry* e = find(target);
    if (!e) return 0;
    // Counts occupied slots only, as removed actions may leave gaps until compaction. A composite
    // counts as one, whatever it contains.
    size_t n = 0;
    for (const auto& a : e->actions)
        if (a) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    // Does nothing for a node without actions; the pause is not remembered for actions added
    // later.
    if (TargetEntry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetEntry* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    TargetEntry* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    if (updating_) {
        logError("action manager: update() called from inside an action; ignored");
        return;
    }
    updating_ = true;
    // Entries are never erased during the pass and live on the heap, so the
    // pointer stays valid while actions add new targets.
    // Counts are taken before the pass so that actions added by other
    // actions wait for the next frame.
    const size_t targetCount = targets_.size();
    std::vector<size_t>& actionCounts = actionCounts_;  // kept between frames: no allocation
    actionCounts.resize(targetCount);
    for (size_t t = 0; t < targetCount; ++t) actionCounts[t] = targets_[t]->actions.size();
    for (size_t t = 0; t < targetCount; ++t) {
        TargetEntry* e = targets_[t].get();
        const size_t actionCount = actionCounts[t];
        for (size_t i = 0; i < actionCount; ++i) {
            if (e->paused) break;  // paused from inside an action
            // Holds its own reference, because the step may remove the action from its slot, which
            // could otherwise destroy it while it is running.
            RefPtr<Action> a = e->actions[i];
            if (!a) continue;
            a->step(dt);
            // During the pass slots are emptied but never refilled, so a changed slot means the
            // action was already detached and stopped.
            if (e->actions[i] != a.get()) continue;  // removed during its step
            if (a->isDone()) detach(*e, i);
        }
    }
    // Lowered before compact(), once no loop depends on the positions of entries or slots any
    // more.
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    std::vector<Node*> released;
    for (auto& e : targets_) {
        auto& acts = e->actions;
        acts.erase(std::remove_if(acts.begin(), acts.end(), [](const RefPtr<Action>& a) { return !a; }), acts.end());
        if (acts.empty()) {
            // index_ holds plain pointers to the entries, so its record must go before targets_
            // destroys the entry. The node is noted first in a list because its reference is given
            // up only after the tables are consistent again.
            index_.erase(e->target);
            released.push_back(e->target);
        }
    }
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [](const std::unique_ptr<TargetEntry>& e) { return e->actions.empty(); }),
                   targets_.end());
    // The manager's reference goes to the autorelease pool rather than being
    // dropped here: a node whose last action ends (or is stopped by its own
    // cleanup) stays valid until the end of the frame.
    for (Node* n : released) n->autorelease();
}

// Created on the first call and then shared by all callers. Its destructor, and with it
// removeAllActions(), does not run at exit, so actions still active then are not stopped.
ActionManager& SharedActionManager() {
    // Never destroyed: nodes that die during exit may still call in.
    static ActionManager* manager = new ActionManager();
    return *manager;
}

}  // namespace bf
