// widgets.h - touch widgets: buttons, sliders, image views, layouts, page
// views and scroll views.
//
// Every widget owns a one-by-one touch listener bound to itself (scene-graph
// priority), so the widget drawn on top gets a touch first. A widget answers
// touches only while it is enabled, touch-enabled and visible with all its
// ancestors. Events are plain std::function call-backs run on the main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace bf {

class EventListenerTouchOneByOne;
class Label;
class ScrollView;
class Touch;

// ---------------------------------------------------------------------------
// Widget: the common enabled / touch-enabled state
// ---------------------------------------------------------------------------

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };

    bool init() override;
    const char* typeName() const override { return "Widget"; }
    void onEnter() override;
    void cleanup() override;

    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    virtual void setTouchEnabled(bool on) { touchEnabled_ = on; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // Whether a claimed touch stops there (default true).
    void setSwallowTouches(bool on);

protected:
    Widget() = default;
    // Touch phases in world points; began returns true to claim the touch.
    virtual bool touchBegan(Vec2 world) { return false; }
    virtual void touchMoved(Vec2 world) {}
    virtual void touchEnded(Vec2 world) {}
    virtual void touchCancelled(Vec2 world) { touchEnded(world); }
    // Enabled, touch-enabled and visible in the tree.
    bool acceptsTouches() const;

    bool enabled_ = true;
    bool touchEnabled_ = false;
    // Owned by the dispatcher; made on entering, dropped by cleanup().
    EventListenerTouchOneByOne* listener_ = nullptr;
    bool swallow_ = true;
};

// ---------------------------------------------------------------------------
// PressInScrollView
// ---------------------------------------------------------------------------

// What a press on a button or menu item inside a scroll view turns into. The
// scroll view follows the finger as well, and once the finger has moved
// ScrollView::kDragThreshold from where it went down the press is a scroll:
// the item shows unpressed and does not activate on release. Outside any
// scroll view (or in one that takes no touches) a press is never a scroll.
class PressInScrollView {
public:
    PressInScrollView() = default;
    ~PressInScrollView();
    PressInScrollView(const PressInScrollView&) = delete;
    PressInScrollView& operator=(const PressInScrollView&) = delete;

    // The touch went down on `pressed` at `world`.
    void began(Node* pressed, Vec2 world);
    void moved(Vec2 world);
    void ended(Vec2 world);
    bool isScroll() const { return scroll_; }

private:
    void release();
    ScrollView* view_ = nullptr;  // the scroll view following this touch (retained), if any
    Vec2 start_;
    bool scroll_ = false;
};

// ---------------------------------------------------------------------------
// Button
// ---------------------------------------------------------------------------

// A picture button: normal, pressed and disabled images (the pressed and
// disabled ones default to the normal image; an empty name leaves a picture
// to be given through the renderers), an optional title label, and
// a click call-back run when a touch that began on it ends on it.
class Button : public Widget {
public:
    using ClickCallback = std::function<void(Ref*)>;
    using TouchCallback = std::function<void(Ref*, TouchEventType)>;

    static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "");
    const char* typeName() const override { return "Button"; }

    void addClickEventListener(ClickCallback cb) { click_ = std::move(cb); }
    void addTouchEventListener(TouchCallback cb) { touch_ = std::move(cb); }
    void setEnabled(bool on) override;
    bool isHighlighted() const { return pressed_; }
    // Zooms the button a little while pressed.
    void setPressedActionEnabled(bool on) { zoomOnPress_ = on; }

    // The title is a label centred on the button, made on first use.
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& fontFile);
    void setTitleFontSize(float size);
    void setTitleColor(Color3B c);
    Label* getTitleRenderer();

    Sprite* getRendererNormal() const { return normal_; }
    Sprite* getRendererClicked() const { return pressedSprite_; }
    Sprite* getRendererDisabled() const { return disabledSprite_; }

protected:
    Button() = default;
    bool initWithFiles(const std::string& normal, const std::string& pressed, const std::string& disabled);
    bool touchBegan(Vec2 world) override;
    void touchMoved(Vec2 world) override;
    void touchEnded(Vec2 world) override;
    void touchCancelled(Vec2 world) override;
    void showState();

    Sprite* normal_ = nullptr;
    Sprite* pressedSprite_ = nullptr;
    Sprite* disabledSprite_ = nullptr;
    Label* title_ = nullptr;
    std::string titleFont_;  // none until setTitleFontName: the title then shows nothing
    float titleSize_ = 28;
    bool pressed_ = false;
    bool zoomOnPress_ = false;
    PressInScrollView press_;
    ClickCallback click_;
    TouchCallback touch_;
};

// ---------------------------------------------------------------------------
// Slider
// ---------------------------------------------------------------------------

// A horizontal slider: bar, progress bar (cropped from the left to the
// percentage) and ball (normal and pressed pictures). Percentage 0-100; a
// touch on the bar or ball moves the ball to the finger and follows drags.
class Slider : public Widget {
public:
    enum class EventType { ON_PERCENTAGE_CHANGED = 0, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
    using Callback = std::function<void(Ref*, EventType)>;

    static constexpr int kMaxPercent = 100;

    static Slider* create();
    // All pictures at once (progress may be empty: no progress bar).
    static Slider* create(const std::string& bar, const std::string& ballNormal, const std::string& ballPressed,
                          const std::string& progress);
    const char* typeName() const override { return "Slider"; }

    void loadBarTexture(const std::string& file);
    void loadProgressBarTexture(const std::string& file);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "");
    // Clamped to 0..100; does not fire the event (only touches do).
    void setPercent(int percent);
    int getPercent() const { return percent_; }
    void addEventListener(Callback cb) { callback_ = std::move(cb); }
    void setEnabled(bool on) override;

    Sprite* getBallRenderer() const { return ball_; }
    Sprite* getProgressRenderer() const { return progress_; }

protected:
    Slider() = default;
    bool init() override;
    bool touchBegan(Vec2 world) override;
    void touchMoved(Vec2 world) override;
    void touchEnded(Vec2 world) override;
    void touchCancelled(Vec2 world) override;
    void layoutParts();
    void followTouch(Vec2 world);
    void fire(EventType e);

    Sprite* bar_ = nullptr;
    Sprite* progress_ = nullptr;
    Sprite* ball_ = nullptr;
    std::string ballNormal_, ballPressed_, ballDisabled_;
    Size progressFull_;
    int percent_ = 0;
    bool dragging_ = false;
    Callback callback_;
};

// ---------------------------------------------------------------------------
// ImageView and Layout
// ---------------------------------------------------------------------------

// A picture as a widget; its content size is the picture's.
class ImageView : public Widget {
public:
    static ImageView* create(const std::string& file = "");
    const char* typeName() const override { return "ImageView"; }
    void loadTexture(const std::string& file);
    Sprite* getRenderer() const { return sprite_; }

private:
    ImageView() = default;
    Sprite* sprite_ = nullptr;
};

// A container widget with a size that can clip its children to its bounds.
class Layout : public Widget {
public:
    static Layout* create();
    const char* typeName() const override { return "Layout"; }
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }
    bool clipsChildren() const override { return clipping_; }
    // A plain background colour (none by default).
    void setBackGroundColor(Color4B c) {
        background_ = c;
        hasBackground_ = true;
    }
    void visit(Renderer& renderer, const Affine& parentTransform) override;
    bool visitsLikeNode() const override { return !clipping_; }
    void draw(Renderer& renderer, const Affine& transform) override;

protected:
    Layout() = default;
    bool clipping_ = false;
    bool hasBackground_ = false;
    Color4B background_;
};

// ---------------------------------------------------------------------------
// PageView
// ---------------------------------------------------------------------------

// Horizontal pages (layouts) side by side, one page-view width apart. A drag
// moves them; on release they snap to the nearest page, or to the next one
// when the swipe went far or fast enough. When a snap (or scrollToPage)
// ends, the event listener gets EventType::TURNING (value 0).
class PageView : public Layout {
public:
    enum class EventType { TURNING = 0 };
    using Callback = std::function<void(Ref*, EventType)>;

    // Share of the width a drag must cover to turn the page.
    static constexpr float kTurnDistanceRatio = 0.2f;
    // Seconds a snap takes.
    static constexpr float kSnapDuration = 0.25f;

    static PageView* create();
    const char* typeName() const override { return "PageView"; }
    void setContentSize(Size s) override;

    void addPage(Layout* page);
    void insertPage(Layout* page, int index);
    void removePageAtIndex(int index);
    void removeAllPages();
    int getPageCount() const { return int(pages_.size()); }
    Layout* getPage(int index) const;
    int getCurrentPageIndex() const { return current_; }
    // Jumps without animation (no event).
    void setCurrentPageIndex(int index);
    // Scrolls there; the event fires when the scroll ends.
    void scrollToPage(int index);
    void addEventListener(Callback cb) { callback_ = std::move(cb); }
    bool isScrolling() const { return snapping_; }

    void update(float dt) override;

protected:
    PageView() = default;
    bool init() override;
    bool touchBegan(Vec2 world) override;
    void touchMoved(Vec2 world) override;
    void touchEnded(Vec2 world) override;
    void placePages();
    void startSnap(int index);

    Node* inner_ = nullptr;  // holds the pages; moved while dragging
    std::vector<Layout*> pages_;
    int current_ = 0;
    bool dragging_ = false;
    float startX_ = 0;     // touch x at began (local)
    float lastDelta_ = 0;  // x movement of the last touch move
    bool snapping_ = false;
    float snapFrom_ = 0, snapTo_ = 0, snapTime_ = 0;
    int snapPage_ = 0;
    Callback callback_;
};

// ---------------------------------------------------------------------------
// ScrollView
// ---------------------------------------------------------------------------

// Shows a container through a window of `viewSize`. The content offset is the
// container's position: it runs from minContainerOffset() (view − container
// size: the container's top at the view's top when scrolling vertically) to
// maxContainerOffset() (0, 0). Without bounce the offset never leaves that
// range; with bounce a drag may pull past the ends and springs back on
// release. A released drag keeps moving and slows down (inertia).
// The content size of the scroll view is its view size.
class ScrollView : public Widget {
public:
    enum class Direction { Horizontal, Vertical, Both };
    using Callback = std::function<void(ScrollView*)>;

    // Fraction of the scroll speed kept per frame of inertia.
    static constexpr float kDeceleration = 0.95f;
    // Distance a touch must move from where it went down before it counts as
    // a drag, in points. A touch that has moved this far inside a scroll view
    // is a scroll, not a tap: no button or menu item under it activates.
    static constexpr float kDragThreshold = 12.0f;
    // Seconds the spring back after a bounce takes.
    static constexpr float kBounceDuration = 0.2f;

    static ScrollView* create(Size viewSize, Node* container = nullptr);
    const char* typeName() const override { return "ScrollView"; }

    void setViewSize(Size s);
    Size getViewSize() const { return size_; }
    void setContentSize(Size s) override { setViewSize(s); }
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool on) { bounce_ = on; }
    bool isBounceable() const { return bounce_; }
    void setClippingToBounds(bool on) { clipping_ = on; }
    bool isClippingToBounds() const { return clipping_; }
    bool clipsChildren() const override { return clipping_; }

    // Without bounce the offset is clamped to the range; animated moves ease
    // there over kBounceDuration.
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    bool isDragging() const { return dragging_; }
    // True while inertia or an animated move runs.
    bool isScrolling() const { return decelerating_ || animating_; }
    // Called whenever the offset changes.
    void setScrollCallback(Callback cb) { onScroll_ = std::move(cb); }

    // The nearest scroll view `node` lies in (an ancestor), or null.
    static ScrollView* enclosing(Node* node);
    // A touch that a button or menu inside the container claimed (and so
    // swallowed), shown to the scroll view too so that a drag starting on an
    // item still scrolls. began is false when the scroll view does not take
    // touches now or the touch lies outside its window.
    bool followChildTouchBegan(Vec2 world);
    void followChildTouchMoved(Vec2 world) { touchMoved(world); }
    void followChildTouchEnded(Vec2 world) { touchEnded(world); }

    void update(float dt) override;
    void visit(Renderer& renderer, const Affine& parentTransform) override;
    bool visitsLikeNode() const override { return !clipping_; }

protected:
    ScrollView() = default;
    bool initWithViewSize(Size viewSize, Node* container);
    bool touchBegan(Vec2 world) override;
    void touchMoved(Vec2 world) override;
    void touchEnded(Vec2 world) override;
    Vec2 clamped(Vec2 offset) const;
    void applyOffset(Vec2 offset);
    void relocate();  // springs back into range

    Node* container_ = nullptr;
    Direction direction_ = Direction::Vertical;
    bool bounce_ = true;
    bool clipping_ = true;
    bool dragging_ = false, moved_ = false;
    Vec2 touchStart_, touchLast_;
    Vec2 scrollSpeed_;  // points per frame
    bool decelerating_ = false;
    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animTime_ = 0, animDuration_ = 0;
    Callback onScroll_;
};

}  // namespace bf
