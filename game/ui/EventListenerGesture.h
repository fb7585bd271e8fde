// EventListenerGesture.h - a touch listener that turns one finger's touch into
// one gesture: a tap, a long tap (reported while held, then its release), or
// a swipe in one of four directions.
//
// A touch is a long tap once it has been held past the long-tap threshold
// (checked every 0.05 s, so reported up to 0.05 s late) and a swipe once it
// has moved past the swipe threshold along its longer axis (ties count as
// horizontal); it reports at most one of them. A second finger while one is
// tracked is refused. Empty callbacks are skipped. Registered like any touch
// listener.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/scene/events.h"

class EventListenerGesture : public bf::EventListenerTouchOneByOne {
public:
    // y grows upward.
    enum class SwipeDirection { NONE = 0, UP = 1, DOWN = 2, LEFT = 3, RIGHT = 4 };

    static constexpr float kDefaultLongTapSeconds = 0.1f;
    static constexpr float kDefaultSwipeDistance = 10.0f;
    // How often a held touch is checked for a long tap.
    static constexpr float kLongTapCheckSeconds = 0.05f;

    static EventListenerGesture* create();
    ~EventListenerGesture() override;

    // Store the value when it is above 0; false (old value kept) otherwise.
    bool setLongTapThreshouldSeconds(const float& seconds);
    bool setSwipeThreshouldDistance(const float& distance);
    float getLongTapThreshouldSeconds() const { return longTapThreshould; }
    float getSwipeThreshouldDistance() const { return swipeThreshould; }

    // True when the touch handlers are installed.
    bool checkAvailable() const;
    // A new listener with the same callbacks and thresholds.
    EventListenerGesture* clone() const;

    // The long-tap check, run by the scheduler while a touch is held.
    void _updateInTouch(float dt);

    std::function<void(bf::Vec2)> onTap;
    std::function<void(bf::Vec2)> onLongTap;
    std::function<void(bf::Vec2)> onLongTapEnd;
    std::function<void(SwipeDirection)> onSwipe;

private:
    enum { kStatePending = 0, kStateLongTap = 2, kStateSwipe = 3 };

    void installHandlers();
    bool touchBegan(bf::Touch* touch);
    void touchMoved(bf::Touch* touch);
    void touchEnded(bf::Touch* touch);
    void touchCancelled();
    void stopTracking();

    float longTapThreshould = kDefaultLongTapSeconds;
    float swipeThreshould = kDefaultSwipeDistance;
    // When the touch began, in wall-clock seconds. Kept as seconds, not as
    // 64-bit nanoseconds, which overflow after 2262 while the clock may run to
    // 9999; a double still tells 0.05 s apart there.
    double startTime = 0;
    bf::Vec2 startPoint, currentPoint;
    int state = kStatePending;
    bool inTouch = false;
};
