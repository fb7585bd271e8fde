// events.cpp - the event dispatcher: ordering listeners by priority and by the
// drawing order of their nodes, claiming and swallowing touches.
#include "engine/scene/events.h"

#include <algorithm>
#include <map>

#include "engine/scene/director.h"
#include "engine/scene/node.h"

namespace bf {

// ---------------------------------------------------------------------------
// Listeners
// ---------------------------------------------------------------------------

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

// ---------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------

EventDispatcher& EventDispatcher::shared() {
    // The single instance is built on the first call and shared by every caller after that.
    static EventDispatcher d;
    return d;
}

// Registers a listener whose turn follows its node's place in the drawing order. The dispatcher
// takes its own reference, given back in compact(), but keeps the node only as a plain pointer. A
// null listener or node is ignored.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
    if (!l || !node) return;
    l->retain();
    l->node_ = node;
    l->fixedPriority_ = 0;
    l->removed_ = false;
    // A node that is not running yet starts with a paused listener, which ordered() skips until
    // resumeListenersForNode() is called for that node.
    l->paused_ = !node->isRunning();
    l->order_ = nextOrder_++;
    listeners_.push_back(l);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int priority) {
    if (!l) return;
    l->retain();
    l->node_ = nullptr;
    // Priority 0 is stored as 1, so the listener is sorted among those asked after the scene
    // graph.
    l->fixedPriority_ = priority == 0 ? 1 : priority;
    l->removed_ = false;
    l->paused_ = false;
    l->order_ = nextOrder_++;
    listeners_.push_back(l);
}

void EventDispatcher::removeEventListener(EventListener* l) {
    for (EventListener* x : listeners_)
        if (x == l) {
            // Must come before the flag is set: holdIfModalGoes() ignores a listener already
            // marked removed, so in the other order no hold would start.
            holdIfModalGoes(x);
            x->removed_ = true;
        }
    // During a dispatch this does nothing; the flag alone silences the listener until the
    // outermost dispatch compacts the list.
    compact();
}

void EventDispatcher::removeListenersForNode(Node* node) {
    bool any = false;
    for (EventListener* x : listeners_)
        if (x->node_ == node && !x->removed_) {
            holdIfModalGoes(x);
            x->removed_ = true;
            any = true;
        }
    if (any) compact();
}

// Keeps the listeners registered but silent. Pausing a second time starts no new hold, since
// holdIfModalGoes() skips listeners that are already paused.
void EventDispatcher::pauseListenersForNode(Node* node) {
    for (EventListener* x : listeners_)
        if (x->node_ == node) {
            holdIfModalGoes(x);
            x->paused_ = true;
        }
}

void EventDispatcher::holdIfModalGoes(EventListener* l) {
    auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(l);
    // Only a barrier the player can see going counts (its node is on screen).
    if (touch && touch->modalBarrier_ && !l->removed_ && !l->paused_ && l->enabled_ && l->node_ &&
        l->node_->isRunning())
        holdNewTouches(kTouchHoldSeconds);
}

void EventDispatcher::holdNewTouches(float seconds) {
    // Without any touch yet there is no double tap to finish.
    if (!anyTouch_) return;
    // A shorter request cannot cut a longer hold: with 0.3 s left, asking for 0.1 leaves 0.3. The
    // hold point moves to the latest touch either way.
    holdLeft_ = std::max(holdLeft_, seconds);
    holdPoint_ = touch_.location_;
}

// Compares squared distances, which avoids a square root. With the radius of 64 the limit is 4096:
// an offset of (40, 40) gives 3200 and is held, (50, 50) gives 5000 and is not.
bool EventDispatcher::isHoldingTouchAt(Vec2 world) const {
    if (holdLeft_ <= 0) return false;
    const float dx = world.x - holdPoint_.x, dy = world.y - holdPoint_.y;
    return dx * dx + dy * dy <= kDoubleTapRadius * kDoubleTapRadius;
}

void EventDispatcher::advanceTime(float dt) { holdLeft_ = std::max(0.0f, holdLeft_ - dt); }

void EventDispatcher::resumeListenersForNode(Node* node) {
    for (EventListener* x : listeners_)
        if (x->node_ == node) x->paused_ = false;
}

// Marks listeners directly, without holdIfModalGoes(), and ends any running hold, so the next
// touch is dispatched normally.
void EventDispatcher::removeAllListeners() {
    for (EventListener* x : listeners_) x->removed_ = true;
    stopHoldingTouches();
    compact();
}

// Drops removed listeners, unless a dispatch is iterating over them.
void EventDispatcher::compact() {
    // Callers may remove listeners from inside a handler; erasing here would then change the lists
    // under the running dispatch. Each dispatch calls compact() again once its count is back down.
    if (dispatching_ > 0) return;
    // claimed_ holds references of its own, separate from those of listeners_, so a removed
    // claimer has to be released from both lists.
    std::vector<EventListenerTouchOneByOne*> stillClaimed;
    for (EventListenerTouchOneByOne* c : claimed_) {
        if (c->removed_)
            c->release();
        else
            stillClaimed.push_back(c);
    }
    claimed_.swap(stillClaimed);
    std::vector<EventListener*> keep;
    for (EventListener* x : listeners_) {
        if (x->removed_) {
            // Someone else may still hold the listener, so its link to the node is cut before the
            // dispatcher lets go.
            x->node_ = nullptr;
            x->release();
        } else {
            keep.push_back(x);
        }
    }
    listeners_.swap(keep);
}

// ---------------------------------------------------------------------------
// Ordering
// ---------------------------------------------------------------------------

namespace {
struct DrawKey {
    float globalZ;
    unsigned ordinal;
};

// Assigns every node its place in drawing order (mirrors Node::visit).
void Walk(Node* n, float inheritedGlobalZ, unsigned& counter, std::map<Node*, DrawKey>& out) {
    // A global z of 0 means "inherit": under a parent with 5, a child with 0 also gets 5, while a
    // child with 2 keeps 2.
    const float gz = n->getGlobalZOrder() != 0 ? n->getGlobalZOrder() : inheritedGlobalZ;
    const auto& kids = n->getChildren();
    size_t i = 0;
    // Relies on the children being sorted by local z, as the loop stops at the first one not below
    // 0. Children with z -1, 0 and 2 give the ordinals -1 first, then the parent, then 0 and 2.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) Walk(kids[i], gz, counter, out);
    out[n] = {gz, counter++};
    for (; i < kids.size(); ++i) Walk(kids[i], gz, counter, out);
}
}  // namespace

// Builds the list of listeners to ask, for touches or for the rest, afresh on each call, so
// changes in the node tree or z orders count from the next event on.
std::vector<EventListener*> EventDispatcher::ordered(bool touch) {
    std::map<Node*, DrawKey> keys;
    unsigned counter = 0;
    if (Scene* s = Director::shared().getRunningScene()) Walk(s, 0, counter, keys);
    // The overlay starts from a huge global z, which puts its nodes ahead of the scene's unless
    // they set a global z of their own.
    if (Node* o = Director::shared().getOverlay()) Walk(o, 1e9f, counter, keys);

    std::vector<EventListener*> low, graph, high;
    for (EventListener* l : listeners_) {
        if (l->removed_ || l->paused_ || !l->enabled_) continue;
        const bool isTouch = dynamic_cast<EventListenerTouchOneByOne*>(l) != nullptr;
        if (isTouch != touch) continue;
        if (l->node_) {
            // Nodes outside the running scene and the overlay have no key and are left out; the
            // sort below can therefore look up every node it meets.
            if (keys.count(l->node_)) graph.push_back(l);
        } else if (l->fixedPriority_ < 0) {
            low.push_back(l);
        } else {
            high.push_back(l);
        }
    }
    auto byPriority = [](EventListener* a, EventListener* b) {
        // Lower numbers go first, so -5 comes before -1. Equal priorities keep registration order,
        // the reverse of the tie rule for listeners on one node.
        return a->fixedPriority_ != b->fixedPriority_ ? a->fixedPriority_ < b->fixedPriority_ : a->order_ < b->order_;
    };
    std::stable_sort(low.begin(), low.end(), byPriority);
    std::stable_sort(high.begin(), high.end(), byPriority);
    // Top-most drawn first; for one node, the listener added last first.
    std::stable_sort(graph.begin(), graph.end(), [&](EventListener* a, EventListener* b) {
        const DrawKey& ka = keys[a->node_];
        const DrawKey& kb = keys[b->node_];
        if (ka.globalZ != kb.globalZ) return ka.globalZ > kb.globalZ;
        if (ka.ordinal != kb.ordinal) return ka.ordinal > kb.ordinal;
        return a->order_ > b->order_;
    });
    std::vector<EventListener*> all;
    all.insert(all.end(), low.begin(), low.end());
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), high.begin(), high.end());
    return all;
}

// A node appears once per active touch listener, so it can be in the result more than once.
std::vector<Node*> EventDispatcher::touchableNodesInOrder() {
    std::vector<Node*> nodes;
    for (EventListener* l : ordered(true))
        if (l->node_) nodes.push_back(l->node_);
    return nodes;
}

// ---------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------

void EventDispatcher::dispatchTouch(TouchPhase phase, Vec2 world) {
    if (phase == TouchPhase::Began) {
        // Only the start of a touch is refused while disabled; a touch already under way still
        // gets its moves and its end.
        if (!enabled_) return;
        // Only one touch is tracked, so a new one first cancels the old, and its claimers are told
        // before touch_ is overwritten.
        if (touchActive_) cancelTouch();
        touch_.start_ = touch_.previous_ = touch_.location_ = world;
        touchActive_ = true;
        for (EventListenerTouchOneByOne* c : claimed_) c->release();
        claimed_.clear();
        // The second tap of a double tap on a closed screen is claimed by no
        // one: its moves and end go nowhere.
        const bool held = isHoldingTouchAt(world);
        anyTouch_ = true;
        // touchActive_ stays true with nothing claimed, so later moves loop over an empty list and
        // the end resets the state as usual.
        if (held) return;
        ++dispatching_;
        std::vector<EventListener*> list = ordered(true);
        // The extra references keep every listener in the copy alive, whatever the handlers
        // remove.
        for (EventListener* l : list) l->retain();
        for (EventListener* base : list) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            // Checked again because a handler earlier in this loop may have removed or paused this
            // listener since the list was built.
            if (l->removed_ || l->paused_ || !l->onTouchBegan) continue;
            Event ev;
            ev.target_ = l->node_;
            if (l->onTouchBegan(&touch_, &ev)) {
                l->retain();
                claimed_.push_back(l);
                // A claimer that does not swallow lets the search go on, so several listeners can
                // claim the same touch.
                if (l->swallow_) break;
            }
            if (ev.stopped_) break;
        }
        for (EventListener* l : list) l->release();
        --dispatching_;
        compact();
        return;
    }
    if (!touchActive_) return;
    touch_.previous_ = touch_.location_;
    touch_.location_ = world;
    ++dispatching_;
    // Works on a copy, since a handler may start or cancel a touch and so change claimed_.
    std::vector<EventListenerTouchOneByOne*> list = claimed_;
    for (EventListenerTouchOneByOne* l : list) l->retain();
    for (EventListenerTouchOneByOne* l : list) {
        if (l->removed_) continue;
        Event ev;
        ev.target_ = l->node_;
        switch (phase) {
            case TouchPhase::Moved:
                if (l->onTouchMoved) l->onTouchMoved(&touch_, &ev);
                break;
            case TouchPhase::Ended:
                if (l->onTouchEnded) l->onTouchEnded(&touch_, &ev);
                break;
            case TouchPhase::Cancelled:
                if (l->onTouchCancelled) l->onTouchCancelled(&touch_, &ev);
                break;
            case TouchPhase::Began:
                break;
        }
        if (ev.stopped_ || l->swallow_) break;
    }
    for (EventListenerTouchOneByOne* l : list) l->release();
    --dispatching_;
    // The touch ends only after its handlers have run. A screen closed by an Ended handler thus
    // takes the release point, already in touch_, as the centre of its hold.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (EventListenerTouchOneByOne* c : claimed_) c->release();
        claimed_.clear();
        touchActive_ = false;
    }
    compact();
}

void EventDispatcher::cancelTouch() {
    if (!touchActive_) return;
    // Reuses the last location, so the cancelled event reports a delta of zero.
    dispatchTouch(TouchPhase::Cancelled, touch_.location_);
}

// Keys are not claimed: each listener in order is offered the key until one stops the event. The
// enabled flag is not consulted, so keys get through while touches are refused.
void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    ++dispatching_;
    std::vector<EventListener*> list = ordered(false);
    for (EventListener* l : list) l->retain();
    for (EventListener* base : list) {
        auto* l = dynamic_cast<EventListenerKeyboard*>(base);
        if (!l || l->removed_ || l->paused_) continue;
        Event ev;
        ev.target_ = l->node_;
        if (pressed && l->onKeyPressed) l->onKeyPressed(key, &ev);
        if (!pressed && l->onKeyReleased) l->onKeyReleased(key, &ev);
        if (ev.stopped_) break;
    }
    for (EventListener* l : list) l->release();
    --dispatching_;
    compact();
}

}  // namespace bf
