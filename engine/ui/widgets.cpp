// widgets.cpp - Button, Slider, ImageView, Layout, PageView and ScrollView;
// the clipping ones clip with the renderer's scissor.
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"
#include "engine/scene/events.h"
#include "engine/text/label.h"

namespace bf {

namespace {

// Scale of a pressed button that zooms.
constexpr float kPressedZoom = 1.1f;

// Axis-aligned world rectangle of a node's local box (0,0)-(w,h): what a
// clipping widget hands the renderer's scissor.
Rect WorldBox(const Affine& world, Size size) {
    // All four corners are needed because the transform may rotate. A 100 by 50 box turned a
    // quarter to the left has corners (0, 0), (0, 100), (-50, 0) and (-50, 100), which gives the
    // rectangle (-50, 0, 50, 100). At other angles the result is larger than the box itself.
    const Vec2 p[4] = {world.apply(Vec2(0, 0)), world.apply(Vec2(size.width, 0)), world.apply(Vec2(0, size.height)),
                       world.apply(Vec2(size.width, size.height))};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Widget
// ---------------------------------------------------------------------------

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void Widget::setSwallowTouches(bool on) {
    // Stored as well as passed on, since the listener may not exist yet; onEnter() gives the
    // stored value to the one it makes.
    swallow_ = on;
    if (listener_) listener_->setSwallowTouches(on);
}

void Widget::onEnter() {
    // The listener is (re)made on entering: a clean-up removes it.
    if (!listener_) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow_);
        // Whether touches are accepted is asked only at the start. Moves and ends arrive even if
        // the widget has been disabled since, so Button and Slider test enabled_ again in their
        // handlers.
        l->onTouchBegan = [this](Touch* t, Event*) { return acceptsTouches() && touchBegan(t->getLocation()); };
        l->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t->getLocation()); };
        l->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t->getLocation()); };
        l->onTouchCancelled = [this](Touch* t, Event*) { touchCancelled(t->getLocation()); };
        EventDispatcher::shared().addEventListenerWithSceneGraphPriority(l, this);
        listener_ = l;
    }
    Node::onEnter();
}

void Widget::cleanup() {
    Node::cleanup();  // removes the listener
    // Clearing the pointer makes the next onEnter() build a new listener and keeps
    // setSwallowTouches() away from the removed one.
    listener_ = nullptr;
}

bool Widget::acceptsTouches() const { return enabled_ && touchEnabled_ && isVisibleInTree(); }

// ---------------------------------------------------------------------------
// Button
// ---------------------------------------------------------------------------

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    auto* b = new Button();
    // The result is not needed: a button whose normal picture has no texture is returned all the
    // same.
    b->initWithFiles(normal, pressed, disabled);
    b->autorelease();
    return b;
}

bool Button::initWithFiles(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    Widget::init();
    touchEnabled_ = true;
    // An empty name gives an empty picture, to be set later through the renderers.
    auto picture = [](const std::string& file) { return file.empty() ? Sprite::create() : Sprite::create(file); };
    normal_ = picture(normal);
    pressedSprite_ = picture(pressed.empty() ? normal : pressed);
    disabledSprite_ = picture(disabled.empty() ? normal : disabled);
    setContentSize(normal_->getContentSize());
    const Size s = getContentSize();
    for (Sprite* sp : {normal_, pressedSprite_, disabledSprite_}) {
        sp->setPosition(s.width * 0.5f, s.height * 0.5f);
        addChild(sp, -1);
    }
    showState();
    return normal_->getTexture() != nullptr;
}

// Exactly one of the three sprites shows, and a disabled button shows the disabled one even if
// pressed_ is set. With zoomOnPress_ the scale is written outright as 1.1 or 1, so a scale set
// from outside does not last.
void Button::showState() {
    normal_->setVisible(enabled_ && !pressed_);
    pressedSprite_->setVisible(enabled_ && pressed_);
    disabledSprite_->setVisible(!enabled_);
    if (zoomOnPress_) setScale(pressed_ && enabled_ ? kPressedZoom : 1.0f);
}

void Button::setEnabled(bool on) {
    Widget::setEnabled(on);
    // Drops a press in progress. If the button is still disabled when the finger lifts,
    // touchEnded() reports CANCELED and no click.
    if (!on) pressed_ = false;
    showState();
}

bool Button::touchBegan(Vec2 world) {
    if (!hitTest(world) || !isInsideClippingAncestors(world)) return false;
    // A button that lets the touch through leaves the scroll view its own touch.
    if (swallow_) press_.began(this, world);
    pressed_ = true;
    showState();
    if (touch_) touch_(this, TouchEventType::BEGAN);
    return true;
}

void Button::touchMoved(Vec2 world) {
    // This comes before isScroll() is read, as it can turn the touch into a scroll. After that,
    // moving back onto the button does not press it again.
    press_.moved(world);
    pressed_ = hitTest(world) && !press_.isScroll();
    showState();
    if (touch_) touch_(this, TouchEventType::MOVED);
}

void Button::touchEnded(Vec2 world) {
    // The scroll view is let go first, so it can coast or settle whatever the call-backs below do.
    // The scroll verdict outlasts this call and is read next.
    press_.ended(world);
    const bool inside = hitTest(world) && enabled_ && !press_.isScroll();
    pressed_ = false;
    showState();
    RefPtr<Button> keep(this);  // a call-back may remove the button
    if (inside) {
        // ENDED comes before the click. A touch lifted outside, on a disabled button or after a
        // scroll gives CANCELED instead.
        if (touch_) touch_(this, TouchEventType::ENDED);
        if (click_) click_(this);
    } else if (touch_) {
        touch_(this, TouchEventType::CANCELED);
    }
}

void Button::touchCancelled(Vec2 world) {
    press_.ended(world);
    pressed_ = false;
    showState();
    if (touch_) touch_(this, TouchEventType::CANCELED);
}

// Makes the title on first need, centred in the button's present size and above the pictures.
// Setting the text or the colour creates it; the font setters only store their value until it
// exists.
Label* Button::getTitleRenderer() {
    if (!title_) {
        title_ = Label::createWithTTF("", titleFont_, titleSize_);
        title_->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
        addChild(title_, 1);
    }
    return title_;
}

void Button::setTitleText(const std::string& text) { getTitleRenderer()->setString(text); }
std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string(); }

void Button::setTitleFontName(const std::string& fontFile) {
    titleFont_ = fontFile;
    if (title_) title_->setTTF(fontFile, titleSize_);
}

void Button::setTitleFontSize(float size) {
    titleSize_ = size;
    if (title_) title_->setTTF(titleFont_, size);
}

void Button::setTitleColor(Color3B c) { getTitleRenderer()->setTextColor(Color4B(c, 255)); }

// ---------------------------------------------------------------------------
// Slider
// ---------------------------------------------------------------------------

Slider* Slider::create() {
    auto* s = new Slider();
    s->init();
    s->autorelease();
    return s;
}

Slider* Slider::create(const std::string& bar, const std::string& ballNormal, const std::string& ballPressed,
                       const std::string& progress) {
    Slider* s = create();
    s->loadBarTexture(bar);
    if (!progress.empty()) s->loadProgressBarTexture(progress);
    s->loadSlidBallTextures(ballNormal, ballPressed);
    return s;
}

bool Slider::init() {
    Widget::init();
    touchEnabled_ = true;
    // Empty sprites are made at once, so layoutParts() never meets a null part, whichever textures
    // are loaded.
    bar_ = Sprite::create();
    progress_ = Sprite::create();
    ball_ = Sprite::create();
    progress_->setAnchorPoint(Vec2(0, 0.5f));
    addChild(bar_, -2);
    addChild(progress_, -1);
    addChild(ball_, 1);
    progress_->setVisible(false);
    return true;
}

void Slider::loadBarTexture(const std::string& file) {
    bar_->setTexture(file);
    setContentSize(bar_->getContentSize());
    layoutParts();
}

void Slider::loadProgressBarTexture(const std::string& file) {
    progress_->setTexture(file);
    // The uncropped size is read right after loading, because layoutParts() crops the sprite and
    // works out each crop from this value.
    progressFull_ = progress_->getContentSize();
    progress_->setVisible(progress_->getTexture() != nullptr);
    layoutParts();
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    ballNormal_ = normal;
    ballPressed_ = pressed.empty() ? normal : pressed;
    ballDisabled_ = disabled.empty() ? normal : disabled;
    ball_->setTexture(enabled_ ? ballNormal_ : ballDisabled_);
    layoutParts();
}

void Slider::layoutParts() {
    const Size s = getContentSize();
    bar_->setPosition(s.width * 0.5f, s.height * 0.5f);
    // The progress picture and the ball share this fraction. At a quarter, a progress picture 200
    // wide on a bar 300 wide is cropped to 50 and scaled by 1.5, so it covers 75, just where the
    // ball stands.
    const float f = float(percent_) / float(kMaxPercent);
    if (progress_->getTexture()) {
        // The progress picture is cropped from the left, keeping its scale to the bar.
        progress_->setTextureRect(Rect(0, 0, progressFull_.width * f, progressFull_.height));
        progress_->setScaleX(progressFull_.width > 0 ? s.width / progressFull_.width : 1.0f);
        progress_->setPosition(0, s.height * 0.5f);
        progress_->setVisible(f > 0);
    }
    ball_->setPosition(s.width * f, s.height * 0.5f);
}

void Slider::setPercent(int percent) {
    // Values out of range are clamped. Setting the value here fires no event; followTouch() is
    // what reports a change.
    percent_ = std::max(0, std::min(kMaxPercent, percent));
    layoutParts();
}

void Slider::setEnabled(bool on) {
    Widget::setEnabled(on);
    // With this cleared the rest of the current touch is ignored, as the move, end and cancel
    // handlers return early.
    if (!on) dragging_ = false;
    if (!ballNormal_.empty()) ball_->setTexture(on ? ballNormal_ : ballDisabled_);
}

void Slider::fire(EventType e) {
    RefPtr<Slider> keep(this);
    if (callback_) callback_(this, e);
}

void Slider::followTouch(Vec2 world) {
    const Vec2 local = convertToNodeSpace(world);
    const float w = getContentSize().width;
    // Takes the nearest whole step, with positions beyond the ends clamped; a bar without width
    // counts as 0. Moves within one step stop at the next test and fire nothing.
    const int p = w > 0 ? int(std::lround(Clampf(local.x / w, 0, 1) * kMaxPercent)) : 0;
    if (p == percent_) return;
    setPercent(p);
    fire(EventType::ON_PERCENTAGE_CHANGED);
}

bool Slider::touchBegan(Vec2 world) {
    // The bar's box, made as tall as the ball so the ball is easy to catch.
    const Vec2 local = convertToNodeSpace(world);
    const Size s = getContentSize();
    const Size b = ball_->getContentSize();
    // With a bar of 200 by 20 and a ball of 40 by 40, a touch may start up to 20 above or below
    // the bar's middle and from -20 to 220 along it, so the ball can be caught whole at either
    // end.
    const float halfH = std::max(s.height, b.height) * 0.5f;
    const float halfW = b.width * 0.5f;
    if (local.x < -halfW || local.x > s.width + halfW || std::fabs(local.y - s.height * 0.5f) > halfH) return false;
    if (!isInsideClippingAncestors(world)) return false;
    dragging_ = true;
    if (!ballPressed_.empty()) ball_->setTexture(ballPressed_);
    // Fired before the ball moves, so its callback still sees the old percentage. followTouch()
    // then jumps to the touch and reports the change, if there is one.
    fire(EventType::ON_SLIDEBALL_DOWN);
    followTouch(world);
    return true;
}

void Slider::touchMoved(Vec2 world) {
    if (dragging_ && enabled_) followTouch(world);
}

void Slider::touchEnded(Vec2 world) {
    if (!dragging_) return;
    // The last position is taken before ON_SLIDEBALL_UP, so that callback reads the final value.
    if (enabled_) followTouch(world);
    dragging_ = false;
    if (!ballNormal_.empty()) ball_->setTexture(enabled_ ? ballNormal_ : ballDisabled_);
    fire(EventType::ON_SLIDEBALL_UP);
}

void Slider::touchCancelled(Vec2) {
    if (!dragging_) return;
    dragging_ = false;
    if (!ballNormal_.empty()) ball_->setTexture(enabled_ ? ballNormal_ : ballDisabled_);
    fire(EventType::ON_SLIDEBALL_CANCEL);
}

// ---------------------------------------------------------------------------
// ImageView and Layout
// ---------------------------------------------------------------------------

ImageView* ImageView::create(const std::string& file) {
    auto* v = new ImageView();
    v->Widget::init();
    v->sprite_ = Sprite::create();
    v->sprite_->setAnchorPoint(Vec2(0, 0));
    v->addChild(v->sprite_);
    if (!file.empty()) v->loadTexture(file);
    v->autorelease();
    return v;
}

void ImageView::loadTexture(const std::string& file) {
    sprite_->setTexture(file);
    sprite_->setImageName(file);
    setContentSize(sprite_->getContentSize());
}

Layout* Layout::create() {
    auto* l = new Layout();
    l->Widget::init();
    l->setAnchorPoint(Vec2(0, 0));
    l->autorelease();
    return l;
}

void Layout::draw(Renderer& renderer, const Affine& t) {
    if (!hasBackground_ || size_.width <= 0 || size_.height <= 0) return;
    // The colour is multiplied by the alpha to suit the premultiplied blend below. A background
    // alpha of 255 at opacity 128 gives 128, and a red of 200 becomes 200 * 128 / 255 = 100.
    const unsigned a = background_.a * displayedOpacity_ / 255;
    Vertex v;
    v.a = uint8_t(a);
    v.r = uint8_t(background_.r * a / 255), v.g = uint8_t(background_.g * a / 255),
    v.b = uint8_t(background_.b * a / 255);
    Quad q{v, v, v, v};
    auto place = [&](Vertex& out, float x, float y) {
        const Vec2 p = t.apply(Vec2(x, y));
        out.x = p.x, out.y = p.y;
    };
    place(q.bl, 0, 0), place(q.br, size_.width, 0), place(q.tl, 0, size_.height),
        place(q.tr, size_.width, size_.height);
    renderer.drawQuads(nullptr, &q, 1, BlendFunc::premultiplied());
}

void Layout::visit(Renderer& renderer, const Affine& parentTransform) {
    if (!visible_) return;
    if (!clipping_) {
        Node::visit(renderer, parentTransform);
        return;
    }
    // The scissor is upright, so a rotated layout clips to its bounding box. Every push needs the
    // pop below, which is why the hidden and unclipped cases return earlier.
    renderer.pushScissor(WorldBox(parentTransform * nodeToParentTransform(), size_));
    Node::visit(renderer, parentTransform);
    renderer.popScissor();
}

// ---------------------------------------------------------------------------
// PageView
// ---------------------------------------------------------------------------

PageView* PageView::create() {
    auto* p = new PageView();
    p->init();
    p->autorelease();
    return p;
}

bool PageView::init() {
    Widget::init();
    setAnchorPoint(Vec2(0, 0));
    touchEnabled_ = true;
    clipping_ = true;
    inner_ = Node::create();
    addChild(inner_);
    return true;
}

void PageView::setContentSize(Size s) {
    Node::setContentSize(s);
    // inner_ is null if a size is set before init() has made it. Later, a new width moves every
    // page.
    if (inner_) placePages();
}

void PageView::placePages() {
    const float w = size_.width;
    // Pages stand side by side and inner_ moves the whole strip. With a width of 400 and current_
    // at 1, three pages are at 0, 400 and 800 and inner_ is at -400, which brings page 1 into
    // view.
    for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->setPosition(Vec2(float(i) * w, 0));
    inner_->setPosition(Vec2(-float(current_) * w, 0));
}

void PageView::addPage(Layout* page) { insertPage(page, int(pages_.size())); }

void PageView::insertPage(Layout* page, int index) {
    if (!page) return;
    index = std::max(0, std::min(index, int(pages_.size())));
    pages_.insert(pages_.begin() + index, page);
    inner_->addChild(page);
    placePages();
}

void PageView::removePageAtIndex(int index) {
    if (index < 0 || index >= int(pages_.size())) return;
    pages_[size_t(index)]->removeFromParent();
    pages_.erase(pages_.begin() + index);
    // Keeps the index inside the shorter list: with three pages and current_ at 2, removing one
    // gives 1. For an emptied list the outer max turns -1 into 0.
    current_ = std::max(0, std::min(current_, int(pages_.size()) - 1));
    placePages();
}

void PageView::removeAllPages() {
    for (Layout* p : pages_) p->removeFromParent();
    pages_.clear();
    current_ = 0;
    placePages();
}

Layout* PageView::getPage(int index) const {
    return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

void PageView::setCurrentPageIndex(int index) {
    if (pages_.empty()) return;
    current_ = std::max(0, std::min(index, int(pages_.size()) - 1));
    snapping_ = false;
    placePages();
}

void PageView::scrollToPage(int index) {
    if (pages_.empty()) return;
    startSnap(std::max(0, std::min(index, int(pages_.size()) - 1)));
}

void PageView::startSnap(int index) {
    snapPage_ = index;
    // Starts from where the strip is now, which after a drag is often between two pages. current_
    // changes at once, so it names the target page before the movement ends.
    snapFrom_ = inner_->getPositionX();
    snapTo_ = -float(index) * size_.width;
    snapTime_ = 0;
    snapping_ = true;
    current_ = index;
    scheduleUpdate();
}

void PageView::update(float dt) {
    if (!snapping_) return;
    snapTime_ += dt;
    const float t = Clampf(snapTime_ / kSnapDuration, 0, 1);
    // At half the time e is 0.75, so a snap from -400 to -800 is already at -700 and slows from
    // there.
    const float e = 1 - (1 - t) * (1 - t);  // ease out
    inner_->setPositionX(snapFrom_ + (snapTo_ - snapFrom_) * e);
    if (t >= 1) {
        // Cleared before the callback, so the callback may start the next snap. TURNING is also
        // sent when a short drag just returns to the same page.
        snapping_ = false;
        RefPtr<PageView> keep(this);
        if (callback_) callback_(this, EventType::TURNING);
    }
}

bool PageView::touchBegan(Vec2 world) {
    if (pages_.empty() || !hitTest(world) || !isInsideClippingAncestors(world)) return false;
    dragging_ = true;
    snapping_ = false;
    // Measured in the view's own space, because inner_ moves with the drag and would shift the
    // measure.
    startX_ = convertToNodeSpace(world).x;
    lastDelta_ = 0;
    return true;
}

void PageView::touchMoved(Vec2 world) {
    if (!dragging_) return;
    const float x = convertToNodeSpace(world).x;
    const float base = -float(current_) * size_.width;
    float offset = x - startX_;
    // Past the first or last page the pages follow at half speed.
    const float pos = base + offset;
    // Three pages of 400 give limits of 0 and -800. On the last page a drag of 100 to the left
    // asks for -900 and gets -850.
    const float minPos = -float(pages_.size() - 1) * size_.width;
    if (pos > 0)
        offset = -base + (pos - 0) * 0.5f;
    else if (pos < minPos)
        offset = minPos - base + (pos - minPos) * 0.5f;
    lastDelta_ = (base + offset) - inner_->getPositionX();
    inner_->setPositionX(base + offset);
}

void PageView::touchEnded(Vec2 world) {
    if (!dragging_) return;
    dragging_ = false;
    const float moved = convertToNodeSpace(world).x - startX_;
    const float threshold = size_.width * kTurnDistanceRatio;
    int target = current_;
    // Moving left goes forward, and a drag turns one page at most, however long it was. The clamp
    // below makes a turn past either end snap back.
    if (moved <= -threshold)
        target = current_ + 1;
    else if (moved >= threshold)
        target = current_ - 1;
    target = std::max(0, std::min(target, int(pages_.size()) - 1));
    startSnap(target);
}

// ---------------------------------------------------------------------------
// ScrollView
// ---------------------------------------------------------------------------

ScrollView* ScrollView::create(Size viewSize, Node* container) {
    auto* s = new ScrollView();
    s->initWithViewSize(viewSize, container);
    s->autorelease();
    return s;
}

bool ScrollView::initWithViewSize(Size viewSize, Node* container) {
    Widget::init();
    touchEnabled_ = true;
    setAnchorPoint(Vec2(0, 0));
    setIgnoreAnchorPointForPosition(true);
    Node::setContentSize(viewSize);
    setContainer(container ? container : Node::create());
    return true;
}

void ScrollView::setViewSize(Size s) { Node::setContentSize(s); }

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container_) container_->removeFromParent();
    container_ = container;
    container_->setIgnoreAnchorPointForPosition(false);
    // minContainerOffset() takes the container's position as its lower left corner, which needs
    // this anchor.
    container_->setAnchorPoint(Vec2(0, 0));
    addChild(container_);
    container_->setPosition(Vec2(0, 0));
}

Vec2 ScrollView::minContainerOffset() const {
    const Size c = container_->getContentSize();
    // A view 300 high over content 1000 high at scale 1 gives -700, the offset at which the
    // content's top meets the view's top.
    return Vec2(size_.width - c.width * container_->getScaleX(), size_.height - c.height * container_->getScaleY());
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(0, 0); }

Vec2 ScrollView::clamped(Vec2 o) const {
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // The lower bound wins when the content is smaller than the view. Content 200 high in a view
    // of 300 has bounds 100 and 0, so any offset becomes 100 and the content stays at the top.
    o.x = std::max(lo.x, std::min(hi.x, o.x));
    o.y = std::max(lo.y, std::min(hi.y, o.y));
    return o;
}

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

void ScrollView::applyOffset(Vec2 o) {
    // Dragging, coasting and animation all come through here, so onScroll_ hears of real moves and
    // not of repeats.
    if (o == container_->getPosition()) return;
    container_->setPosition(o);
    if (onScroll_) onScroll_(this);
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    animating_ = false;
    decelerating_ = false;
    // A view with bounce takes an offset beyond its ends as given.
    applyOffset(bounce_ ? offset : clamped(offset));
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    decelerating_ = false;
    animFrom_ = getContentOffset();
    animTo_ = bounce_ ? offset : clamped(offset);
    animTime_ = 0;
    animDuration_ = std::max(0.0f, seconds);
    animating_ = true;
    scheduleUpdate();
    // Zero and negative durations finish here: update(0) takes t as 1 and jumps to the target.
    if (animDuration_ == 0) update(0);
}

void ScrollView::relocate() {
    const Vec2 target = clamped(getContentOffset());
    if (target != getContentOffset()) setContentOffsetInDuration(target, kBounceDuration);
}

void ScrollView::update(float dt) {
    if (animating_) {
        animTime_ += dt;
        const float t = animDuration_ > 0 ? Clampf(animTime_ / animDuration_, 0, 1) : 1;
        const float e = 1 - (1 - t) * (1 - t);
        applyOffset(animFrom_ + (animTo_ - animFrom_) * e);
        if (t >= 1) animating_ = false;
        return;
    }
    if (!decelerating_ || dragging_) return;
    // Inertia: keep moving at the release speed, slowing every frame.
    Vec2 next = getContentOffset() + scrollSpeed_;
    const Vec2 inRange = clamped(next);
    // The speed is a distance per call, not per second, and dt plays no part in it. It starts as
    // the last step of the drag, and coasting ends once it falls below 0.5.
    scrollSpeed_ = scrollSpeed_ * kDeceleration;
    bool stop = scrollSpeed_.length() < 0.5f;
    if (inRange != next) {
        // An end reached: stop there, or pull back when bounce let it past.
        if (!bounce_) next = inRange;
        stop = true;
    }
    applyOffset(next);
    if (stop) {
        decelerating_ = false;
        if (bounce_) relocate();
    }
}

bool ScrollView::touchBegan(Vec2 world) {
    if (!hitTest(world) || !isInsideClippingAncestors(world)) return false;
    dragging_ = true;
    moved_ = false;
    // A touch stops coasting and animation at once, so the content is caught where it is.
    decelerating_ = false;
    animating_ = false;
    touchStart_ = touchLast_ = world;
    scrollSpeed_ = Vec2::zero();
    return true;
}

void ScrollView::touchMoved(Vec2 world) {
    if (!dragging_) return;
    // touchLast_ is still the start point while this returns, so the first move past the threshold
    // carries the whole distance since the touch began.
    if (!moved_ && world.distance(touchStart_) < kDragThreshold) return;
    Vec2 delta = world - touchLast_;
    touchLast_ = world;
    // The move in the container's parent space (the scroll view may be scaled).
    const Affine toLocal = worldToNodeTransform();
    // Subtracting the transformed zero removes the translation and leaves rotation and scale. In a
    // view scaled by 2, a move of 10 in the world becomes 5.
    delta = toLocal.apply(delta) - toLocal.apply(Vec2::zero());
    if (direction_ == Direction::Vertical) delta.x = 0;
    if (direction_ == Direction::Horizontal) delta.y = 0;
    moved_ = true;
    Vec2 next = getContentOffset() + delta;
    if (!bounce_)
        next = clamped(next);
    else {
        // Past an end the container follows at half speed.
        const Vec2 c = clamped(next);
        // The whole overshoot is halved on each move, not just the new part: two moves of 20 from
        // an end at 0 give 10 and then 15.
        next = c + (next - c) * 0.5f;
    }
    // The step left after clamping becomes the coasting speed, so a view without bounce that is
    // held at its end does not coast.
    scrollSpeed_ = next - getContentOffset();
    applyOffset(next);
}

void ScrollView::touchEnded(Vec2) {
    if (!dragging_) return;
    dragging_ = false;
    // A fast release coasts, and update() settles the view afterwards. A slow one, or a touch that
    // never moved, settles at once if bounce is on.
    if (moved_ && scrollSpeed_.length() > 0.5f) {
        decelerating_ = true;
        scheduleUpdate();
    } else if (bounce_) {
        scheduleUpdate();
        relocate();
    }
}

// The search starts at the parent, so a scroll view never counts as its own; with nested views the
// nearest one is returned.
ScrollView* ScrollView::enclosing(Node* node) {
    for (Node* n = node ? node->getParent() : nullptr; n; n = n->getParent())
        if (auto* view = dynamic_cast<ScrollView*>(n)) return view;
    return nullptr;
}

// This path goes round the listener, so the acceptsTouches() test made there is repeated here.
bool ScrollView::followChildTouchBegan(Vec2 world) { return acceptsTouches() && touchBegan(world); }

void ScrollView::visit(Renderer& renderer, const Affine& parentTransform) {
    if (!visible_) return;
    if (!clipping_) {
        Node::visit(renderer, parentTransform);
        return;
    }
    renderer.pushScissor(WorldBox(parentTransform * nodeToParentTransform(), size_));
    Node::visit(renderer, parentTransform);
    renderer.popScissor();
}

// ---------------------------------------------------------------------------
// PressInScrollView
// ---------------------------------------------------------------------------

PressInScrollView::~PressInScrollView() { release(); }

// Only drops the reference. Telling the view that the touch is over is the work of ended().
void PressInScrollView::release() {
    if (view_) view_->release();
    view_ = nullptr;
}

void PressInScrollView::began(Node* pressed, Vec2 world) {
    release();
    start_ = world;
    scroll_ = false;
    ScrollView* view = ScrollView::enclosing(pressed);
    // The view is kept only if it takes the touch. Otherwise view_ stays null and scroll_ false,
    // so the press can still be a tap however far the finger travels.
    if (view && view->followChildTouchBegan(world)) {
        view_ = view;
        view_->retain();
    }
}

void PressInScrollView::moved(Vec2 world) {
    if (!view_) return;
    view_->followChildTouchMoved(world);
    // Measured from the start of the touch and not set back before the next began(), so a finger
    // that returns is still scrolling.
    if (world.distance(start_) >= ScrollView::kDragThreshold) scroll_ = true;
}

void PressInScrollView::ended(Vec2 world) {
    if (!view_) return;
    ScrollView* view = view_;
    // Cleared first, so a call that leads back here does not end the touch twice; the local
    // pointer carries the reference to the release below. scroll_ is left alone because Menu and
    // Button ask isScroll() after this.
    view_ = nullptr;
    view->followChildTouchEnded(world);
    view->release();
}

}  // namespace bf
