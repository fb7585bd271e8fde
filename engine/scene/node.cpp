// node.cpp - the scene graph: tree maintenance, transforms, opacity/colour
// cascading, lifecycle hooks, and the bridge from nodes to the scheduler,
// the action manager and the event dispatcher.
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/scheduler.h"

namespace bf {

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

int Node::liveCount_ = 0;

// Constructors and the destructor keep liveCount_ equal to the number of Node objects in
// existence, subclasses included.
Node::Node() { ++liveCount_; }

// Runs no exit hooks and no cleanup(). It only drops what the scheduler and the dispatcher hold
// under this address, then lets the children go.
Node::~Node() {
    --liveCount_;
    // A node that dies while scheduled (removed without cleanup) must not
    // leave dangling entries behind.
    SharedScheduler().unscheduleAllForTarget(this);
    EventDispatcher::shared().removeListenersForNode(this);
    // Each child gives back the reference taken in addChild. Its parent_ is cleared first because
    // a child that someone else also retains outlives this node and would otherwise point at freed
    // memory.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

// A node that fails init() is deleted at once and never reaches the autorelease pool. On success
// the pool holds the creating reference, so the caller must retain the node or add it to a parent
// to keep it.
Node* Node::create() {
    Node* n = new Node();
    if (!n->init()) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

bool Node::init() { return true; }

void Node::onVisibleSizeChanged(Size, Size) {
    if (relayout_) (*relayout_)(this);
}

void Node::setRelayout(std::function<void(Node* self)> relayout) {
    // An empty function is stored as a null pointer, so onVisibleSizeChanged needs to test only
    // the pointer before calling through it.
    relayout_ = relayout ? std::make_unique<std::function<void(Node*)>>(std::move(relayout)) : nullptr;
}

// ---------------------------------------------------------------------------
// Tree
// ---------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // The tag is set before the child is added, so the child's onEnter can already read it when
    // this node is running.
    child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(child, localZOrder);
}

// The other overloads end up here. The child must be parentless: one that still has a parent is
// logged and left where it is, not moved. The parent's reference is taken here and given back by
// removeChild, removeAllChildren or the destructor.
void Node::addChild(Node* child, int localZOrder) {
    if (!child || child == this) return;
    if (child->parent_) {
        logError("addChild: node already has a parent");
        return;
    }
    child->retain();
    child->parent_ = this;
    child->z_ = localZOrder;
    child->arrival_ = nextArrival_++;
    children_.push_back(child);
    // Sorting waits until sortChildren() is next called, so adding many children in a row costs
    // one sort.
    childrenUnsorted_ = true;
    // The child's displayed values depend on its new parent, so they are worked out again on
    // arrival. 255 and white are the neutral factors used when this node does not cascade.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    // A child joining a running tree gets both enter hooks at once. Under a parent that is not
    // running it gets them later, when the parent enters.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// The order matters: the exit hooks and cleanup run while parent_ is still set, so they can reach
// the parent. The release comes last because it may destroy the child.
void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(it);
    child->release();
}

// A tag that matches nothing yields null, which removeChild ignores.
void Node::removeChildByTag(int tag, bool cleanup) { removeChild(getChildByTag(tag), cleanup); }

void Node::removeChildByName(const std::string& name, bool cleanup) { removeChild(getChildByName(name), cleanup); }

void Node::removeAllChildren(bool cleanup) {
    std::vector<Node*> old;
    // The list is emptied before any hook runs. A child that calls removeFromParent from its
    // onExit is then not found by removeChild, which returns without a second release.
    old.swap(children_);
    for (Node* child : old) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
        child->release();
    }
}

// The parent's reference may be the last one, so this node can be destroyed by the time the call
// returns.
void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// Looks at direct children only and returns the first match in the list's current order, which is
// draw order only after a sort.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

void Node::sortChildren() {
    if (!childrenUnsorted_) return;
    // Arrival numbers are unique, so this order is total and a plain sort
    // (which, unlike stable_sort, needs no buffer) gives the one answer.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        // With z and arrival pairs (0,5), (-1,7) and (0,2) the order becomes (-1,7), (0,2), (0,5).
        if (a->z_ != b->z_) return a->z_ < b->z_;
        return a->arrival_ < b->arrival_;
    });
    childrenUnsorted_ = false;
}

// Returns the live list in draw order. Adding or removing children while iterating over it
// invalidates the iterators, so take a copy for that.
const std::vector<Node*>& Node::getChildren() {
    sortChildren();
    return children_;
}

// Climbs to the topmost ancestor. The result is null when that node is not a Scene, as in a
// subtree that is not attached to one.
Scene* Node::getScene() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(n);
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        // Without a parent there is nothing to reorder. The value is kept, and addChild(child)
        // uses it later.
        z_ = z;
    }
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->z_ = z;
    // A reordered child counts as arriving last among its new z peers.
    child->arrival_ = nextArrival_++;
    childrenUnsorted_ = true;
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

void Node::setPosition(Vec2 p) {
    position_ = p;
    dirty_ = true;
}

void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    dirty_ = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    dirty_ = true;
}

void Node::setContentSize(Size s) {
    size_ = s;
    dirty_ = true;
}

// The rightmost factor acts first on a point: the anchor moves to the origin, then come scale,
// rotation and the move to the position. Rotation and scale therefore pivot on the anchor. With
// position (100,50) and an anchor at (20,10) points, local (0,0) lands on (80,40).
Affine Node::nodeToParentTransform() const {
    const Vec2 ap = getAnchorPointInPoints();
    Vec2 p = position_;
    // Adding the anchor back cancels the last shift for an unturned, unscaled node, so position_
    // then names its lower-left corner: (100,50) in the example above. The pivot is still the
    // anchor.
    if (ignoreAnchor_) p += ap;
    Affine t = Affine::translation(p.x, p.y);
    if (rotation_ != 0) t = t * Affine::rotationClockwise(rotation_);
    if (scaleX_ != 1 || scaleY_ != 1) t = t * Affine::scaling(scaleX_, scaleY_);
    if (ap.x != 0 || ap.y != 0) t = t * Affine::translation(-ap.x, -ap.y);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor's transform goes on the left because it acts after those of the nodes below
    // it.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

// The result is in the parent's space and parallel to its axes. All four corners are needed
// because rotation can make any of them the extreme one: a 100 x 40 node turned by 90 degrees
// gives a box 40 wide and 100 high.
Rect Node::getBoundingBox() const {
    const Affine t = nodeToParentTransform();
    const Vec2 pts[4] = {t.apply({0, 0}), t.apply({size_.width, 0}), t.apply({0, size_.height}),
                         t.apply({size_.width, size_.height})};
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (const Vec2& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The point is brought into local space, so rotated and scaled nodes are tested against their true
// shape, not their bounding box. All four edges count as inside.
bool Node::hitTest(Vec2 world) const {
    const Vec2 local = convertToNodeSpace(world);
    return local.x >= 0 && local.y >= 0 && local.x <= size_.width && local.y <= size_.height;
}

// Starts at the parent: a node's own clipping limits its children, not itself.
bool Node::isInsideClippingAncestors(Vec2 world) const {
    for (const Node* p = parent_; p; p = p->parent_)
        if (p->clipsChildren() && !p->hitTest(world)) return false;
    return true;
}

// Looks at the visible flags alone. A node with opacity 0, or one outside a running scene, can
// still pass.
bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Opacity and colour
// ---------------------------------------------------------------------------

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
    uint8_t parentOpacity = 255;
    // A parent that does not cascade counts as fully opaque, the same rule addChild follows.
    if (parent_ && parent_->cascadeOpacity_) parentOpacity = parent_->displayedOpacity_;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is formed in unsigned and divided by 255, so the result fits a byte again and
    // 255 leaves a value unchanged. Opacity 128 under a parent shown at 128 gives 16384 / 255 =
    // 64, rounded down.
    displayedOpacity_ = uint8_t(unsigned(opacity_) * parentOpacity / 255);
    // Without cascading the walk stops here, since the children's values do not depend on this
    // node.
    if (cascadeOpacity_)
        for (Node* c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(Color3B c) {
    color_ = c;
    Color3B parentColor = Color3B::white();
    if (parent_ && parent_->cascadeColor_) parentColor = parent_->displayedColor_;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(Color3B p) {
    // Each channel is scaled by the parent's as opacity is, so white passes a colour through and a
    // black parent makes it black.
    displayedColor_ = Color3B(uint8_t(unsigned(color_.r) * p.r / 255), uint8_t(unsigned(color_.g) * p.g / 255),
                              uint8_t(unsigned(color_.b) * p.b / 255));
    if (cascadeColor_)
        for (Node* c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool on) {
    cascadeOpacity_ = on;
    const uint8_t mine = displayedOpacity_;
    // Switching off hands the children 255, which removes this node's share from values computed
    // earlier. Each child passes its new value down under its own cascade flag.
    for (Node* c : children_) c->updateDisplayedOpacity(on ? mine : 255);
}

void Node::setCascadeColorEnabled(bool on) {
    cascadeColor_ = on;
    const Color3B mine = displayedColor_;
    for (Node* c : children_) c->updateDisplayedColor(on ? mine : Color3B::white());
}

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    resume();
    EventDispatcher::shared().resumeListenersForNode(this);
    // Children may be added or removed by their own onEnter; iterate a copy.
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        // An earlier sibling's hook may have removed this child or already caused it to enter. The
        // retain above keeps the pointer valid for these checks.
        if (c->parent_ == this && !c->running_) c->onEnter();
        c->release();
    }
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
        c->release();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->parent_ == this) c->onExitTransitionDidStart();
        c->release();
    }
}

// Actions, callbacks and listeners are paused, not dropped, so a node removed without cleanup
// carries on from there when it enters again. cleanup() is what discards them.
void Node::onExit() {
    pause();
    EventDispatcher::shared().pauseListenersForNode(this);
    running_ = false;
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        if (c->parent_ == this && c->running_) c->onExit();
        c->release();
    }
}

// Stops the work of the whole subtree but leaves the tree itself intact; detaching is up to the
// caller.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    EventDispatcher::shared().removeListenersForNode(this);
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->cleanup();
}

// ---------------------------------------------------------------------------
// Actions
// ---------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node that is not running the action is added paused, and the resume() in onEnter starts
    // it.
    SharedActionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { SharedActionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { SharedActionManager().removeAction(action); }

void Node::stopActionByTag(int tag) { SharedActionManager().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return SharedActionManager().getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return SharedActionManager().numberOfRunningActionsInTarget(this); }

// ---------------------------------------------------------------------------
// Scheduling
// ---------------------------------------------------------------------------

void Node::scheduleUpdate(int priority) {
    // The callback captures a bare this pointer, so the entry must not outlive the node. The
    // destructor's unscheduleAllForTarget ensures that.
    SharedScheduler().scheduleUpdate(
        this, priority, [this](float dt) { update(dt); }, !running_);
}

void Node::unscheduleUpdate() { SharedScheduler().unscheduleUpdate(this); }

void Node::schedule(const std::function<void(float)>& fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    SharedScheduler().schedule(fn, this, interval, repeat, delay, !running_, key);
}

void Node::schedule(const std::function<void(float)>& fn, float interval, const std::string& key) {
    schedule(fn, interval, kRepeatForever, 0.0f, key);
}

void Node::scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key) {
    // A repeat of 0 means a single run, which comes after the delay.
    schedule(fn, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { SharedScheduler().unschedule(key, this); }

void Node::unscheduleAllCallbacks() { SharedScheduler().unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const {
    return SharedScheduler().isScheduled(key, const_cast<Node*>(this));
}

void Node::pause() {
    SharedScheduler().pauseTarget(this);
    SharedActionManager().pauseTarget(this);
}

void Node::resume() {
    SharedScheduler().resumeTarget(this);
    SharedActionManager().resumeTarget(this);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

namespace {
// A visit put off until DrawGlobalZNodes. The parent's transform is stored because the node is
// then visited without walking down through its ancestors.
struct DeferredVisit {
    float globalZ;
    unsigned order;
    Node* node;
    Affine parentTransform;
};
std::vector<DeferredVisit> g_deferred;
// True only between DrawGlobalZNodes calling visit on a node and that visit getting past the
// global z test, so that the node is drawn and not queued again.
bool g_drawingDeferred = false;
unsigned g_deferredOrder = 0;
}  // namespace

void Node::visit(Renderer& renderer, const Affine& parentTransform) {
    if (!visible_) return;
    if (globalZ_ != 0 && !g_drawingDeferred) {
        // The queue owns a reference, which DrawGlobalZNodes releases after the visit, so the node
        // stays alive even if it is removed in between.
        retain();
        g_deferred.push_back({globalZ_, g_deferredOrder++, this, parentTransform});
        return;
    }
    const bool wasDeferred = g_drawingDeferred;
    g_drawingDeferred = false;  // children of a deferred node defer again by their own z
    const Affine world = parentTransform * nodeToParentTransform();
    sortChildren();
    size_t i = 0;
    // Children with a negative z are drawn beneath the node. The index carries on in the second
    // loop, so each child is visited once, on one side of draw().
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(renderer, world);
    // What comes from here on is drawn over this node: no longer under it.
    if (renderer.occludersPending()) renderer.passOccluder(this);
    draw(renderer, world);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world);
    g_drawingDeferred = wasDeferred;
}

// Nodes with a non-zero global z are drawn from here in ascending global z, ties in the order they
// were met. Entries with global z 2, 1, 1 queued in that order are drawn second, third, first.
void DrawGlobalZNodes(Renderer& renderer) {
    // Drawing a queued node can queue descendants that have a global z of their own. They form a
    // further round, drawn after the whole current list whatever their values are.
    while (!g_deferred.empty()) {
        std::vector<DeferredVisit> list;
        list.swap(g_deferred);
        std::stable_sort(list.begin(), list.end(), [](const DeferredVisit& a, const DeferredVisit& b) {
            return a.globalZ != b.globalZ ? a.globalZ < b.globalZ : a.order < b.order;
        });
        for (DeferredVisit& d : list) {
            g_drawingDeferred = true;
            d.node->visit(renderer, d.parentTransform);
            // visit puts the flag back to true on its way out, and returns early for a hidden node
            // without touching it, so it is cleared here.
            g_drawingDeferred = false;
            d.node->release();
        }
    }
    g_deferredOrder = 0;
}

// ---------------------------------------------------------------------------
// Layer, LayerColor, Scene
// ---------------------------------------------------------------------------

Layer* Layer::create() {
    Layer* l = new Layer();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool Layer::init() {
    if (!Node::init()) return false;
    // The position names the lower-left corner, while the centred anchor keeps the middle of the
    // layer as the pivot for scale and rotation.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::shared().getVisibleSize());
    return true;
}

void Layer::onVisibleSizeChanged(Size oldSize, Size newSize) {
    // Only a layer that still has exactly the old view size follows the view. With a view going
    // from 960 x 640 to 1136 x 640, a full layer grows and a 200 x 100 one keeps its size. The
    // relayout callback runs afterwards and sees the final size.
    if (size_.width == oldSize.width && size_.height == oldSize.height) setContentSize(newSize);
    Node::onVisibleSizeChanged(oldSize, newSize);
}

LayerColor* LayerColor::create(Color4B color) {
    const Size s = Director::shared().getVisibleSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    LayerColor* l = new LayerColor();
    if (!l->initWithColor(color, width, height)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

namespace {

// An untextured rectangle of `size` in local points, in a colour and opacity
// (premultiplied), for colour layers and dimmers.
void DrawColourRect(Renderer& renderer, const Affine& t, Size size, Color3B colour, uint8_t a) {
    Vertex v;
    v.a = a;
    // Premultiplied blending expects colour already scaled by alpha: a channel of 200 at alpha 128
    // becomes 25600 / 255 = 100.
    v.r = uint8_t(unsigned(colour.r) * a / 255);
    v.g = uint8_t(unsigned(colour.g) * a / 255);
    v.b = uint8_t(unsigned(colour.b) * a / 255);
    Quad q;
    q.tl = q.bl = q.tr = q.br = v;
    // Corners are transformed here, so the renderer receives positions with the node's transform
    // already applied.
    auto put = [&](Vertex& out, float x, float y) {
        const Vec2 p = t.apply({x, y});
        out.x = p.x;
        out.y = p.y;
    };
    put(q.bl, 0, 0);
    put(q.br, size.width, 0);
    put(q.tl, 0, size.height);
    put(q.tr, size.width, size.height);
    renderer.drawQuads(nullptr, &q, 1, BlendFunc::premultiplied());
}

}  // namespace

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    if (!Layer::init()) return false;
    // Layer::init has just set the full view size, so the requested size must be set after it.
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    // The colour's alpha becomes the node's opacity, so setOpacity and a cascading parent can fade
    // the layer.
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const Affine& t) {
    if (displayedOpacity_ == 0) return;
    DrawColourRect(renderer, t, size_, displayedColor_, displayedOpacity_);
}

// Reports an area only when every pixel of it is fully covered: full opacity, no rotation or skew
// and a positive size. worldRect is written only when the result is true.
bool LayerColor::opaqueArea(const Affine& t, Rect* worldRect) const {
    if (displayedOpacity_ != 255 || t.b != 0 || t.c != 0 || size_.width <= 0 || size_.height <= 0) return false;
    // A negative scale swaps the corners. With x scale -1 and origin at x = 100, a width of 50
    // gives corners at 100 and 50, and the minimum and absolute difference turn them into x = 50,
    // width 50.
    const Vec2 p0 = t.apply(Vec2(0, 0)), p1 = t.apply(Vec2(size_.width, size_.height));
    *worldRect = Rect(std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y));
    return true;
}

// ---------------------------------------------------------------------------
// Dimmer
// ---------------------------------------------------------------------------

namespace {
Dimmer* g_takenIn = nullptr;  // the dimmer the frame being drawn takes in
}  // namespace

Dimmer* Dimmer::create(Size size) {
    auto* d = new Dimmer();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->setContentSize(size);
    d->autorelease();
    return d;
}

Dimmer::~Dimmer() {
    // Keeps the global from pointing at a dead dimmer, whose address a new one could reuse.
    if (g_takenIn == this) g_takenIn = nullptr;
}

bool Dimmer::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setColor(Color3B::black());
    // A new dimmer draws nothing until its opacity is raised.
    setOpacity(0);
    return true;
}

void Dimmer::draw(Renderer& renderer, const Affine& t) {
    // A taken-in dimmer draws no rectangle. It marks the place in the draw order where the
    // renderer's dimming ends, and the pointer is cleared so that this happens once per
    // setTakenIn.
    if (g_takenIn == this) {
        g_takenIn = nullptr;
        renderer.endDimming();  // what follows is drawn over the veil as it is
        return;
    }
    if (displayedOpacity_ == 0) return;
    DrawColourRect(renderer, t, size_, displayedColor_, displayedOpacity_);
}

void Dimmer::setTakenIn(Dimmer* dimmer) { g_takenIn = dimmer; }

// Roots must be given in the order they are drawn. Each match overwrites the previous one, so the
// result is the last covering dimmer drawn, or null when there is none.
Dimmer* Dimmer::findScreenDimmer(Node* const* roots, size_t rootCount, const Rect& view) {
    Dimmer* found = nullptr;
    for (size_t i = 0; i < rootCount; ++i)
        if (roots[i]) find(roots[i], Affine::identity(), view, &found);
    return found;
}

// Walks the tree in the order Node::visit draws it: the children below the
// node, the node, the rest.
void Dimmer::find(Node* node, const Affine& parentTransform, const Rect& view, Dimmer** found) {
    // A node with a global z is drawn later by DrawGlobalZNodes, outside this order, so it is
    // skipped with its whole subtree.
    if (!node->visible_ || node->globalZ_ != 0) return;
    const Affine world = parentTransform * node->nodeToParentTransform();
    // False for a node whose visit works differently just now, such as a NodeGrid drawing through
    // its mesh. Its children do not reach the screen at the places computed here, so they are not
    // searched.
    const bool lookInside = node->visitsLikeNode();
    size_t i = 0;
    if (lookInside) {
        node->sortChildren();
        for (; i < node->children_.size() && node->children_[i]->z_ < 0; ++i)
            find(node->children_[i], world, view, found);
    }
    // A black veil drawn unturned, seen, and covering the view.
    auto* dimmer = dynamic_cast<Dimmer*>(node);
    if (dimmer && lookInside && dimmer->displayedOpacity_ > 0 && dimmer->displayedColor_ == Color3B::black() &&
        world.b == 0 && world.c == 0) {
        // Opposite corners suffice because the veil is unturned, and min and max allow for
        // mirroring. In a 960 x 640 view, a centred dimmer of that size spans (0,0) to (960,640)
        // and matches; scaled by 0.9 it spans (48,32) to (912,608) and does not.
        const Vec2 p0 = world.apply(Vec2(0, 0)), p1 = world.apply(Vec2(node->size_.width, node->size_.height));
        if (std::min(p0.x, p1.x) <= view.minX() && std::max(p0.x, p1.x) >= view.maxX() &&
            std::min(p0.y, p1.y) <= view.minY() && std::max(p0.y, p1.y) >= view.maxY())
            *found = dimmer;
    }
    if (!lookInside) return;
    for (; i < node->children_.size(); ++i) find(node->children_[i], world, view, found);
}

Scene* Scene::create() {
    Scene* s = new Scene();
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::shared().getVisibleSize());
    return true;
}

void Scene::onVisibleSizeChanged(Size oldSize, Size newSize) {
    // Unlike a Layer, a scene takes the new view size whatever size it had, and does so before the
    // relayout callback runs.
    setContentSize(newSize);
    Node::onVisibleSizeChanged(oldSize, newSize);
}

}  // namespace bf
