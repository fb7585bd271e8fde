// action.h - actions that animate nodes over time, and the manager that runs
// them.
//
// An action is started on a target node, stepped by the ActionManager with
// each frame's time, and stopped when it is done or removed. Interval actions
// map elapsed time to t in [0, 1] and apply update(t); the last step of an
// interval action calls update(1) once, so it ends exactly at its goal.
// Instant actions do their work in their single step. Composite actions
// (Sequence, Spawn, Repeat, RepeatForever, ReverseTime and Ease) drive
// inner actions through update(t), and carry a large frame time through
// several inner actions within one step.
//
// Every `create()` returns an autoreleased object; clone() and reverse()
// return autoreleased copies. reverse() returns null for actions that have no
// meaningful reverse (the absolute ones such as MoveTo).
//
// Actions touch their node only through its public setters, so they work on
// every kind of node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/base.h"
#include "engine/scene/ease.h"

namespace bf {

class Node;

// ===========================================================================
// Base classes
// ===========================================================================

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A fresh copy, not started.
    virtual Action* clone() const = 0;
    // The action that undoes this one, or null when there is none.
    virtual Action* reverse() const;
    // Binds the action to its node and records the starting state.
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Unbinds the action; composite actions stop their running inner actions.
    virtual void stop() { target_ = nullptr; }
    // Advances by dt seconds.
    virtual void step(float dt) {}
    // Applies progress t (0 = start, 1 = end).
    virtual void update(float t) {}
    virtual bool isDone() const { return true; }

    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a known duration (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override;

protected:
    float duration_ = 0;
};

// An action spread over its duration.
class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    // Accumulates time and calls update(elapsed / duration); the step that
    // reaches the duration calls update(1).
    void step(float dt) override;
    bool isDone() const override { return done_; }
    // Time accumulated by step() since the start (may exceed the duration).
    double getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration);
    double elapsed_ = 0;
    bool done_ = false;
};

// An action that happens at once; its one step calls update(1).
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    ActionInstant() = default;
    bool done_ = false;
};

// ===========================================================================
// Interval actions on node properties
// ===========================================================================

// Moves by a fixed offset.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    MoveBy* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    Vec2 delta_;
    Vec2 start_;
};

// Moves to an absolute position.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, Vec2 position);
    MoveTo* clone() const override;
    ActionInterval* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    MoveTo(float duration, Vec2 position) : MoveBy(duration, Vec2()), end_(position) {}
    Vec2 end_;
};

// Fades the node's own opacity to a value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    ActionInterval* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), to_(opacity) {}
    uint8_t from_ = 255, to_;
};

// Fades from the current opacity to 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    ActionInterval* reverse() const override;

protected:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// Fades from the current opacity to 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    ActionInterval* reverse() const override;

protected:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

// Scales to absolute x and y factors.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    ActionInterval* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    float endX_, endY_;
    float startX_ = 1, startY_ = 1;
};

// Multiplies the current scale by x and y factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy), byX_(sx), byY_(sy) {}
    float byX_, byY_;
};

// Rotates (degrees, clockwise positive) to an angle by the shorter way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    ActionInterval* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
    float end_;
    float start_ = 0, diff_ = 0;
};

// Rotates by an angle (degrees, clockwise positive).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy(float duration, float degrees) : ActionInterval(duration), angle_(degrees) {}
    float angle_;
    float start_ = 0;
};

// Tints the node's own colour to a colour.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, Color3B color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    TintTo* clone() const override;
    ActionInterval* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo(float duration, Color3B color) : ActionInterval(duration), to_(color) {}
    Color3B to_;
    Color3B from_;
};

// Adds signed deltas to the node's colour channels (clamped to 0..255).
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    TintBy* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintBy(float duration, int16_t dr, int16_t dg, int16_t db) : ActionInterval(duration), dr_(dr), dg_(dg), db_(db) {}
    int16_t dr_, dg_, db_;
    Color3B from_;
};

// Does nothing for a while.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    ActionInterval* reverse() const override;

protected:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

// Toggles visibility `blinks` times over the duration; puts back the
// visibility the node had at the start when it ends or is stopped.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    Blink* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    Blink(float duration, int blinks) : ActionInterval(duration), blinks_(blinks < 1 ? 1 : blinks) {}
    int blinks_;
    bool originalVisible_ = true;
};

// ===========================================================================
// Composite actions
// ===========================================================================

// Runs actions one after another. A large step runs every member it passes
// through to its end (update(1)), in order, then the one it lands in.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    Sequence* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> members);
    enum class State : uint8_t { Idle, Running, Finished };
    std::vector<RefPtr<FiniteTimeAction>> members_;
    std::vector<double> ends_;  // end time of each member from the start
    std::vector<State> states_;
};

// Runs actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    Spawn* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> members);
    enum class State : uint8_t { Idle, Running, AtEnd };  // AtEnd: given update(1), still started
    std::vector<RefPtr<FiniteTimeAction>> members_;
    std::vector<State> states_;
};

// Runs an action `times` times in a row (0 times finishes at once).
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

protected:
    Repeat(FiniteTimeAction* action, unsigned times);
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned completed_ = 0;
    bool innerRunning_ = false;
};

// Runs an interval action again and again; never done.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    explicit RepeatForever(ActionInterval* action) : inner_(action) {}
    RefPtr<ActionInterval> inner_;
};

// Plays an interval action backwards in time: update(t) = inner(1 - t).
class ReverseTime : public ActionInterval {
public:
    static ReverseTime* create(ActionInterval* action);
    ReverseTime* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    explicit ReverseTime(ActionInterval* action);
    RefPtr<ActionInterval> inner_;
};

// ===========================================================================
// Instant actions
// ===========================================================================

// Calls a function.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    CallFunc* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;

protected:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

// Puts the node at a position.
class Place : public ActionInstant {
public:
    static Place* create(Vec2 position);
    Place* clone() const override;
    ActionInstant* reverse() const override { return nullptr; }
    void update(float t) override;

protected:
    explicit Place(Vec2 p) : position_(p) {}
    Vec2 position_;
};

// Removes the node from its parent with cleanup (which stops its actions).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override;
    ActionInstant* reverse() const override { return nullptr; }
    void update(float t) override;
};

// ===========================================================================
// Ease: reshapes the progress of an inner interval action
// ===========================================================================

// Runs `action` with its progress passed through the curve of `kind`
// (ease.h): Ease::create(EaseKind::Out, MoveTo::create(0.6f, goal), 3.0f).
// `parameter` is the rate of In, Out and InOut or the period of the elastic
// kinds (DefaultEaseParameter when left out); the other kinds ignore it. The
// last step always hands the inner action t = 1, so it ends at its goal.
// reverse() eases the reversed inner action with the mirrored kind.
class Ease : public ActionInterval {
public:
    static Ease* create(EaseKind kind, ActionInterval* action);
    static Ease* create(EaseKind kind, ActionInterval* action, float parameter);
    Ease* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }
    EaseKind kind() const { return kind_; }
    float parameter() const { return parameter_; }

protected:
    Ease(EaseKind kind, ActionInterval* action, float parameter);
    EaseKind kind_;
    float parameter_;
    RefPtr<ActionInterval> inner_;
};

// ===========================================================================
// The action manager
// ===========================================================================

// Runs the actions of every node. A node with actions is retained until its
// last action ends or is removed (then until the end of the frame, through
// the autorelease pool), so an action never outlives its node even when a
// call-back removes the node. A node that runs an action but never joins the
// scene therefore lives until its actions are stopped. Actions may be added or removed from
// inside any action: removal during a pass stops the action and marks its
// slot empty; the lists are compacted after the pass. Actions added during a
// pass take their first step in the next frame.
class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target`. `paused` applies when the target has no
    // running actions yet; otherwise the target keeps its pause state.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    void removeAction(Action* action);
    // Removes the first action of `target` with this tag.
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Steps every running action of every unpaused target by dt.
    void update(float dt);

private:
    struct TargetEntry {
        Node* target;
        std::vector<RefPtr<Action>> actions;  // null = removed during a pass
        bool paused;
    };
    TargetEntry* find(const Node* target) const;
    // Empties slot `index` of `entry` and stops the action there.
    void detach(TargetEntry& entry, size_t index);
    void compact();

    std::vector<std::unique_ptr<TargetEntry>> targets_;  // in order of arrival
    std::unordered_map<const Node*, TargetEntry*> index_;
    bool updating_ = false;
    bool needsCompaction_ = false;
    std::vector<size_t> actionCounts_;  // per target, taken at the start of update()
};

// The action manager the director advances and nodes run actions on.
ActionManager& SharedActionManager();

}  // namespace bf
