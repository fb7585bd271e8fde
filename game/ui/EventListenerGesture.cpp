// EventListenerGesture.cpp - tap, long tap and swipe from one touch.
#include "ui/EventListenerGesture.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/scene/node.h"
#include "engine/scene/scheduler.h"

using namespace bf;

namespace {
// The scheduler entry is this key together with the listener as target, so schedule and unschedule
// must pass the same pair.
const char* kLongTapTimerKey = "EventListenerGesture::_updateInTouch";
}  // namespace

EventListenerGesture* EventListenerGesture::create() {
    auto* l = new EventListenerGesture();
    l->installHandlers();
    l->autorelease();
    return l;
}

// The scheduled check captures `this`, so a listener destroyed during a touch has to take its
// timer with it.
EventListenerGesture::~EventListenerGesture() { SharedScheduler().unschedule(kLongTapTimerKey, this); }

void EventListenerGesture::installHandlers() {
    onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
    onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
    onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
    onTouchCancelled = [this](Touch*, Event*) { touchCancelled(); };
}

bool EventListenerGesture::setLongTapThreshouldSeconds(const float& seconds) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(seconds > 0)) return false;
    longTapThreshould = seconds;
    return true;
}

bool EventListenerGesture::setSwipeThreshouldDistance(const float& distance) {
    if (!(distance > 0)) return false;
    swipeThreshould = distance;
    return true;
}

bool EventListenerGesture::checkAvailable() const { return bool(onTouchBegan); }

// Built through create() so that the touch handlers capture the copy, not this listener. A touch
// in progress is not carried over: the copy starts idle.
EventListenerGesture* EventListenerGesture::clone() const {
    EventListenerGesture* copy = create();
    copy->onTap = onTap;
    copy->onLongTap = onLongTap;
    copy->onLongTapEnd = onLongTapEnd;
    copy->onSwipe = onSwipe;
    copy->longTapThreshould = longTapThreshould;
    copy->swipeThreshould = swipeThreshould;
    return copy;
}

bool EventListenerGesture::touchBegan(Touch* touch) {
    if (inTouch) return false;
    inTouch = true;
    startTime = clock::nowPrecise();
    startPoint = currentPoint = touch->getLocation();
    SharedScheduler().schedule([this](float dt) { _updateInTouch(dt); }, this, kLongTapCheckSeconds, kRepeatForever, 0,
                               false, kLongTapTimerKey);
    return true;
}

void EventListenerGesture::_updateInTouch(float) {
    // Once the touch has become a long tap or a swipe, the next check removes its own timer.
    if (state != kStatePending) {
        SharedScheduler().unschedule(kLongTapTimerKey, this);
        return;
    }
    const float elapsed = float(clock::nowPrecise() - startTime);
    if (elapsed > longTapThreshould) {
        // The state changes before the callback runs, so later checks cannot report the long tap
        // again.
        state = kStateLongTap;
        if (onLongTap) onLongTap(currentPoint);
    }
}

void EventListenerGesture::touchMoved(Touch* touch) {
    if (state != kStatePending) return;
    currentPoint = touch->getLocation();
    // Measured from where the touch began, so a slow drag adds up over many moves. Fractions are
    // cut off: at the default threshold of 10, a move of 10.9 counts as 10 and is not yet a swipe.
    // From (100, 100) to (104, 89), dx is 4 and dy is -11, which gives DOWN with distance 11.
    const int dx = int(currentPoint.x - startPoint.x);
    const int dy = int(currentPoint.y - startPoint.y);
    SwipeDirection direction;
    int distance;
    if (std::abs(dx) < std::abs(dy)) {
        direction = dy >= 0 ? SwipeDirection::UP : SwipeDirection::DOWN;
        distance = std::abs(dy);
    } else {
        direction = dx >= 0 ? SwipeDirection::RIGHT : SwipeDirection::LEFT;
        distance = std::abs(dx);
    }
    if (float(distance) > swipeThreshould) {
        state = kStateSwipe;
        if (onSwipe) onSwipe(direction);
    }
}

void EventListenerGesture::touchEnded(Touch* touch) {
    // Both release callbacks receive the touch's delta, whereas onLongTap receives a location.
    // After a swipe neither of them runs.
    if (state == kStatePending && onTap) onTap(touch->getDelta());
    if (state == kStateLongTap && onLongTapEnd) onLongTapEnd(touch->getDelta());
    stopTracking();
}

// A cancelled touch ends silently, without onLongTapEnd even if the long tap was already reported.
void EventListenerGesture::touchCancelled() { stopTracking(); }

void EventListenerGesture::stopTracking() {
    SharedScheduler().unschedule(kLongTapTimerKey, this);
    // Reset only after touchEnded has read the state, leaving the listener ready for the next
    // touch.
    state = kStatePending;
    inTouch = false;
}
