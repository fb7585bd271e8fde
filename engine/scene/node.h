// node.h - the scene graph: Node, Layer and Scene.
//
// A node has a transform relative to its parent (position, anchor point,
// content size, scale, clockwise rotation), a local z-order among its siblings
// (stable among equals: earlier additions draw first), a tag and a name,
// visibility, opacity and colour (optionally cascading to children), running
// actions and scheduled callbacks, and enter/exit hooks called as the node
// joins or leaves the running scene.
//
// Coordinates are design points with y up. A node's children are placed in its
// local space, whose origin is the node's bottom-left corner (the anchor point
// is where the node's `position` sits in the parent).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base.h"

namespace bf {

class Action;
class Renderer;
class Scene;

// Repeat count meaning "for ever" for Node::schedule.
constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;

    // Nodes alive in the program. The scene graph owns every node: once the
    // director is reset (a relaunch, the end of the program) none is left.
    static int liveCount() { return liveCount_; }

    // Initialiser run by create(); subclasses override and call the base.
    virtual bool init();
    // The class name shown in tree dumps and matched by the automation's
    // `tap-node TYPE`. Every class that a script might look for overrides it.
    virtual const char* typeName() const { return "Node"; }

    // --- tree ---------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // Removes the child; cleanup stops its actions and schedules (recursively).
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children sorted by drawing order (z, then order of addition).
    const std::vector<Node*>& getChildren();
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    Scene* getScene();  // the scene this node is in, or null

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    void reorderChild(Node* child, int z);
    // Global z ("depth"): nodes with a non-zero global z are drawn after the
    // rest of the scene, in order of it (lower first).
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float getGlobalZOrder() const { return globalZ_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }

    // --- geometry -----------------------------------------------------------
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(Vec2 a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return Vec2(anchor_.x * size_.width, anchor_.y * size_.height); }
    // When true the anchor point does not count for positioning: `position`
    // is where the node's bottom-left corner goes (layers and scenes).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(Size s);
    const Size& getContentSize() const { return size_; }

    virtual void setScale(float s) {
        scaleX_ = scaleY_ = s;
        dirty_ = true;
    }
    virtual void setScaleX(float s) {
        scaleX_ = s;
        dirty_ = true;
    }
    virtual void setScaleY(float s) {
        scaleY_ = s;
        dirty_ = true;
    }
    void setScale(float sx, float sy) {
        setScaleX(sx);
        setScaleY(sy);
    }
    // Uniform scale; meaningful when x and y scale are equal.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, positive is clockwise.
    virtual void setRotation(float degrees) {
        rotation_ = degrees;
        dirty_ = true;
    }
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // Transform from this node's space to its parent's space.
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    // Rectangle of the node in its parent's space (axis-aligned hull).
    Rect getBoundingBox() const;
    // True when the world point lies inside the node's content rectangle.
    bool hitTest(Vec2 world) const;
    // True when this node and every ancestor is visible.
    bool isVisibleInTree() const;
    // True for containers that clip what they draw to their own box (scroll
    // views, clipping layouts); touches outside that box must not reach
    // their children either.
    virtual bool clipsChildren() const { return false; }
    // True unless a clipping ancestor hides the world point.
    bool isInsideClippingAncestors(Vec2 world) const;

    // --- opacity and colour -------------------------------------------------
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    // Opacity after multiplying in the ancestors that cascade.
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(Color3B c);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Recomputes displayed opacity/colour from the parent's (called by parents).
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(Color3B parentColor);

    // --- lifecycle ----------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops every action and schedule of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions ------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling ---------------------------------------------------------
    // Calls update(dt) every frame while the node is running.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Calls fn every `interval` seconds (0 = every frame), `repeat` + 1 times
    // (kRepeatForever = endless), first after `delay`. The key names it.
    void schedule(const std::function<void(float)>& fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(const std::function<void(float)>& fn, float interval, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Pauses/resumes this node's actions and schedules (not the children's).
    void pause();
    void resume();

    // --- drawing ------------------------------------------------------------
    // Visits the subtree: sorts children, computes transforms, draws children
    // with negative z, itself, then the rest.
    virtual void visit(Renderer& renderer, const Affine& parentTransform);
    // Draws this node alone with its world transform (nothing by default).
    virtual void draw(Renderer& renderer, const Affine& transform) {}
    // The rectangle of the screen (world points) that draw() with this
    // transform covers with fully opaque pixels, whatever lies under them;
    // false when there is none (the default). What a frame would draw there
    // before this node is left out (see occlusion.h). A class that
    // overrides draw() of a class that answers here answers for its own
    // drawing too.
    virtual bool opaqueArea(const Affine& transform, Rect* worldRect) const { return false; }
    // True when visit() draws the subtree as Node::visit does: in the same
    // order, with the same transforms, without a clip, render target or
    // projection of its own. Every class that overrides visit() overrides
    // this too. Decisions about a whole frame made before drawing it (the
    // dimmer taken in, see Dimmer) look only into such nodes.
    virtual bool visitsLikeNode() const { return true; }

    // --- the visible size ----------------------------------------------------
    // The visible area changed from `oldSize` to `newSize` (design points: the
    // window was resized or went fullscreen). The director calls it on every
    // node of every scene it holds (the running one, those under it on the
    // stack, a transition's, the overlay), children before their parent, so
    // a parent places its children after they have laid themselves out (and
    // a node cannot yet count on its ancestors' new places). A class whose
    // layout follows the visible size overrides it (and calls its base
    // first); by default it runs the node's relayout, if it has one.
    virtual void onVisibleSizeChanged(Size oldSize, Size newSize);
    // What places this node again when the visible size changes, for a node
    // placed by a rule from outside (a header moved by the screen's aspect,
    // a backdrop sized to the screen). Not run now: the caller places the
    // node itself the first time.
    void setRelayout(std::function<void(Node* self)> relayout);

    // An arbitrary value owned by the caller.
    void setUserData(void* p) { userData_ = p; }
    void* getUserData() const { return userData_; }

protected:
    Node();
    void sortChildren();
    friend class Dimmer;
    // Children in insertion order; sorted lazily by (z, order of arrival).
    std::vector<Node*> children_;
    Node* parent_ = nullptr;

    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    bool running_ = false;
    bool dirty_ = true;
    bool childrenUnsorted_ = false;
    int z_ = 0;
    float globalZ_ = 0;
    unsigned arrival_ = 0;  // order of addition, keeps equal z stable
    unsigned nextArrival_ = 0;
    int tag_ = -1;
    std::string name_;

    uint8_t opacity_ = 255, displayedOpacity_ = 255;
    Color3B color_, displayedColor_;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    void* userData_ = nullptr;
    std::unique_ptr<std::function<void(Node*)>> relayout_;

private:
    static int liveCount_;
};

// A full-screen container: content size = the visible size, anchor at its
// centre but not counting for positioning, so position (0,0) fills the screen.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }
    // A layer of the visible size (the default) keeps the visible size.
    void onVisibleSizeChanged(Size oldSize, Size newSize) override;
};

// A plain coloured full-screen layer.
class LayerColor : public Layer {
public:
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);
    bool initWithColor(Color4B color, float width, float height);
    const char* typeName() const override { return "LayerColor"; }
    void draw(Renderer& renderer, const Affine& transform) override;
    // All of it, unturned and at full opacity.
    bool opaqueArea(const Affine& transform, Rect* worldRect) const override;
};

// A veil over what is drawn before it (modal screens dim the scene under
// them): covers its content rectangle with its displayed colour (black
// unless changed) at its displayed opacity, as one untextured quad.
//
// A veil over the whole view costs a full-screen blended fill. The frame can
// take a black one in instead: findScreenDimmer() runs before the frame is
// drawn, and when it finds a visible black dimmer covering the whole view (reached through
// nodes that visit like Node, without global z) the renderer darkens
// everything drawn before it by the veil's opacity, clear colour included,
// and the dimmer itself only ends the darkening when its turn comes. The
// picture is the same up to rounding (see Renderer::beginFrame).
class Dimmer : public Node {
public:
    // A transparent black veil of `size` points, anchored at its centre;
    // callers fade it to their opacity.
    static Dimmer* create(Size size);
    ~Dimmer() override;
    bool init() override;
    const char* typeName() const override { return "Dimmer"; }
    void draw(Renderer& renderer, const Affine& transform) override;

    // The last black dimmer, in drawing order, of the `rootCount` trees
    // `roots` (drawn in that order; null ones are skipped) that is seen and covers all of `view` (points of the frame's
    // projection), or nullptr. Only nodes that visit like Node are looked
    // into; nodes with a global z are passed over.
    static Dimmer* findScreenDimmer(Node* const* roots, size_t rootCount, const Rect& view);
    // Makes `dimmer` (or none) the one the frame being drawn takes in: its
    // draw() then ends the renderer's darkening instead of drawing.
    static void setTakenIn(Dimmer* dimmer);

private:
    static void find(Node* node, const Affine& parentTransform, const Rect& view, Dimmer** found);
};

// The root of what is shown; the director runs one at a time.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }
    // A scene keeps the visible size.
    void onVisibleSizeChanged(Size oldSize, Size newSize) override;
};

// Draws the nodes whose global z deferred them, in order of that z; the
// director calls it after visiting the running scene.
void DrawGlobalZNodes(Renderer& renderer);

}  // namespace bf
