// events.h - touch and keyboard input: listeners and their dispatcher.
//
// One touch at a time. A one-by-one touch listener is asked in priority order
// when a touch begins; the listener whose began handler returns true claims the
// touch and receives its moved/ended/cancelled events; a claiming listener
// that swallows stops the touch from reaching listeners further down.
//
// Order: fixed priorities below 0 first (lowest first), then listeners bound
// to nodes at scene-graph priority, the node drawn on top first, then fixed
// priorities above 0. Listeners of nodes that are not running (not in the
// shown scene) are paused and receive nothing.
//
// Held touches: right after a modal screen goes away (its barrier listener is
// paused or removed) and right after a menu is removed by its own item, the
// rest of a quick double tap that closed it may still be coming. A touch that
// begins within kTouchHoldSeconds AND within kDoubleTapRadius of where the
// closing touch was is that second tap: it is dropped whole (no listener sees
// its began, moves or end), so what lies under the closed screen does not
// react to it. Any other new touch - elsewhere on the screen, or later - is
// dispatched at once. The touch that closed the screen itself never reaches
// what lies under it either: it was claimed by the closed screen alone.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/base.h"

namespace bf {

class Node;

// A touch in world design points (origin bottom-left of the visible area).
class Touch {
public:
    Touch() = default;
    // A touch at `location` that was at `previous` on its last event (tests
    // hand such touches to a listener's handlers directly).
    Touch(Vec2 location, Vec2 previous, Vec2 start) : location_(location), previous_(previous), start_(start) {}

    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    int getId() const { return 0; }

private:
    friend class EventDispatcher;
    Vec2 location_, previous_, start_;
};

class Event {
public:
    // Stops the event from reaching any further listener.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* getCurrentTarget() const { return target_; }

private:
    friend class EventDispatcher;
    bool stopped_ = false;
    Node* target_ = nullptr;
};

// Back: the back key. PageBack / PageForward: the desktop's page keys (the
// arrow keys and the mouse wheel), for screens that turn pages.
enum class KeyCode { Back, PageBack, PageForward, Other };

// How long the second tap of a double tap is held after a modal screen or a
// menu went away under the finger: about the interval of a quick double tap.
constexpr float kTouchHoldSeconds = 0.3f;
// How near (design points) to the closing touch a new touch must begin to
// count as the second tap of a double tap: a fingertip's wobble, well under
// the distance between two buttons of a row.
constexpr float kDoubleTapRadius = 64.0f;

class EventListener : public Ref {
public:
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    EventListener() = default;

private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool paused_ = false;
    bool removed_ = false;
    Node* node_ = nullptr;  // scene-graph priority when set
    int fixedPriority_ = 0;
    unsigned order_ = 0;  // registration order, breaks ties
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }
    // Marks the barrier of a modal screen: when it goes away, new touches are
    // held for kTouchHoldSeconds (see the file comment).
    void setModalBarrier(bool on) { modalBarrier_ = on; }
    bool isModalBarrier() const { return modalBarrier_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    bool claimed_ = false;
    bool modalBarrier_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventDispatcher {
public:
    static EventDispatcher& shared();

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (0 is the scene graph's place).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeListenersForNode(Node* node);
    void pauseListenersForNode(Node* node);
    void resumeListenersForNode(Node* node);
    void removeAllListeners();

    // Feeds one touch event at a world design point.
    void dispatchTouch(TouchPhase phase, Vec2 world);
    void dispatchKey(KeyCode key, bool pressed);
    // Cancels the touch in progress (e.g. when the scene changes).
    void cancelTouch();
    bool isTouchActive() const { return touchActive_; }

    // Drops touches that begin within the next `seconds` near where the last
    // touch is or ended (see the file comment).
    void holdNewTouches(float seconds);
    bool isHoldingTouches() const { return holdLeft_ > 0; }
    // True when a touch beginning at `world` now would be dropped.
    bool isHoldingTouchAt(Vec2 world) const;
    // Ends a hold at once (the director starting afresh).
    void stopHoldingTouches() { holdLeft_ = 0; }
    // Moves the dispatcher's clock on by one frame (called by the director).
    void advanceTime(float dt);

    // While disabled (during scene transitions) touches are dropped.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    // The scene-graph listeners' nodes in dispatch order (top first); used by
    // the automation to find touchable nodes.
    std::vector<Node*> touchableNodesInOrder();

private:
    EventDispatcher() = default;
    std::vector<EventListener*> ordered(bool touch);
    void compact();
    // Holds new touches when `l` is a modal barrier that is still live.
    void holdIfModalGoes(EventListener* l);
    std::vector<EventListener*> listeners_;
    std::vector<EventListenerTouchOneByOne*> claimed_;
    Touch touch_;
    bool touchActive_ = false;
    bool enabled_ = true;
    float holdLeft_ = 0;     // seconds during which new touches near holdPoint_ are dropped
    Vec2 holdPoint_;         // where the touch that started the hold was
    bool anyTouch_ = false;  // a touch has begun since launch (touch_ holds its place)
    int dispatching_ = 0;
    unsigned nextOrder_ = 0;
};

}  // namespace bf
