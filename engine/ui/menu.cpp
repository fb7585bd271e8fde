// menu.cpp - menus and their items.
#include "engine/ui/menu.h"

#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"

namespace bf {

// ---------------------------------------------------------------------------
// MenuItem
// ---------------------------------------------------------------------------

bool MenuItem::initWithCallback(Callback cb) {
    // Centres the anchor so that the position names the middle of the item. Menu's align methods
    // place items by their centres and count on this.
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = std::move(cb);
    return true;
}

// Does nothing while the item is disabled or has no callback.
void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove the item (and the menu): keep it alive meanwhile.
    retain();
    // A copy is called because the callback may replace callback_ through setCallback(), which
    // would destroy the function object while it runs.
    Callback cb = callback_;
    cb(this);
    release();
}

// ---------------------------------------------------------------------------
// MenuItemSprite / MenuItemImage
// ---------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback cb) {
    auto* item = new MenuItemSprite();
    if (!item->initWithImages(normal, selected, disabled, std::move(cb))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

// The images go in before any state has changed, so the item starts enabled and unselected with
// just the normal picture showing.
bool MenuItemSprite::initWithImages(Node* normal, Node* selected, Node* disabled, Callback cb) {
    if (!initWithCallback(std::move(cb))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// Takes the slot by reference, so the member pointer itself is updated. Setting the same image
// again returns early instead of removing and re-adding it, and a null image just empties the
// slot.
static void ReplaceImage(MenuItemSprite* item, Node*& slot, Node* image, int z) {
    if (slot == image) return;
    if (slot) item->removeChild(slot, true);
    slot = image;
    if (image) {
        // Anchor and position at zero line the picture up with the item's own origin, so pictures
        // in all three slots share one corner.
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        item->addChild(image, z);
    }
}

// The item's size follows the normal picture alone; a pressed or disabled picture of another size
// does not change it. Clearing the normal image keeps the last size.
void MenuItemSprite::setNormalImage(Node* image) {
    ReplaceImage(this, normal_, image, 0);
    if (normal_) setContentSize(normal_->getContentSize());
    showState();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    ReplaceImage(this, selected_img_, image, 0);
    showState();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    ReplaceImage(this, disabled_, image, 0);
    showState();
}

// Picks the one picture to show. Pressed and disabled count only if their picture exists,
// otherwise the normal one stays: an enabled, selected item without a pressed picture gives
// pressed = false and off = false, so normal_ remains visible. Must run after each change of
// enabled_, selected_ or a slot.
void MenuItemSprite::showState() {
    const bool pressed = enabled_ && selected_ && selected_img_;
    const bool off = !enabled_ && disabled_;
    if (normal_) normal_->setVisible(!pressed && !off);
    if (selected_img_) selected_img_->setVisible(pressed);
    if (disabled_) disabled_->setVisible(off);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    showState();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    showState();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    showState();
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Callback cb) {
    // The empty name becomes a null picture, so a disabled item keeps showing its normal one.
    return create(normal, selected, "", std::move(cb));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback cb) {
    auto* item = new MenuItemImage();
    Node* n = normal.empty() ? nullptr : Sprite::create(normal);
    Node* s = selected.empty() ? nullptr : Sprite::create(selected);
    Node* d = disabled.empty() ? nullptr : Sprite::create(disabled);
    if (!item->initWithImages(n, s, d, std::move(cb))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

// ---------------------------------------------------------------------------
// MenuItemLabel
// ---------------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, Callback cb) {
    auto* item = new MenuItemLabel();
    // A null label is refused here, which lets setEnabled() use label_ without checking it.
    if (!item->initWithCallback(std::move(cb)) || !label) {
        delete item;
        return nullptr;
    }
    item->label_ = label;
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(0, 0));
    item->addChild(label);
    item->setContentSize(label->getContentSize());
    item->setCascadeOpacityEnabled(true);
    item->setCascadeColorEnabled(true);
    item->autorelease();
    return item;
}

// Remembers the scale at the moment of pressing, so an item already scaled to 0.5 grows to 0.6 and
// returns to 0.5.
void MenuItemLabel::selected() {
    if (!enabled_) return;
    MenuItem::selected();
    originalScale_ = getScale();
    setScale(originalScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
    if (!enabled_) return;
    // Tests selected_ before the base class clears it. Without a press before it, originalScale_
    // may be out of date and the scale is left alone.
    if (selected_) setScale(originalScale_);
    MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool on) {
    // Only a real change touches the colour. Disabling twice would otherwise back up the disabled
    // colour and lose the label's own.
    if (enabled_ != on) {
        if (!on) {
            colorBackup_ = label_->getColor();
            label_->setColor(disabledColor_);
        } else {
            label_->setColor(colorBackup_);
        }
    }
    MenuItem::setEnabled(on);
}

// ---------------------------------------------------------------------------
// Menu
// ---------------------------------------------------------------------------

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    if (!m->init()) {
        delete m;
        return nullptr;
    }
    // Null entries in the list are skipped.
    for (MenuItem* it : items)
        if (it) m->addChild(it);
    m->autorelease();
    return m;
}

Menu::~Menu() {
    if (listener_) listener_->release();
}

bool Menu::init() {
    if (!Layer::init()) return false;
    // Like every layer the menu covers the screen; its origin sits at the
    // screen centre so items placed at (0, 0) show in the middle.
    const Size s = Director::shared().getVisibleSize();
    setPosition(Vec2(s.width * 0.5f, s.height * 0.5f));
    // A fade or a tint of the menu reaches its items' pictures.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

MenuItem* Menu::itemAt(Vec2 world) {
    const auto& kids = getChildren();
    // Goes from the last child to the first, so where items overlap the later one wins. Hidden and
    // disabled items are passed over, and one beneath them can still be hit.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->hitTest(world) &&
            item->isInsideClippingAncestors(world))
            return item;
    }
    return nullptr;
}

// The listener lives from onEnter() to onExit(). Its lambdas hold a plain pointer to this menu, so
// it has to be removed before the menu goes away.
void Menu::onEnter() {
    Layer::onEnter();
    if (listener_) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) {
        // While one finger is tracked a second is refused, so pressed_ belongs to a single touch.
        if (!enabled_ || tracking_ || !isVisibleInTree()) return false;
        pressed_ = itemAt(t->getLocation());
        if (!pressed_) return false;
        tracking_ = true;
        pressed_->selected();
        press_.began(this, t->getLocation());
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t, Event*) {
        press_.moved(t->getLocation());
        if (!pressed_) return;
        // Only the pressed item shows pressed, and only while the finger is
        // on it and the touch is still a tap.
        const bool on = !press_.isScroll() && itemAt(t->getLocation()) == pressed_;
        // The isSelected() checks call the item only when its state changes;
        // MenuItemLabel::selected() multiplies the scale, so repeated calls would keep enlarging
        // it.
        if (on && !pressed_->isSelected()) pressed_->selected();
        if (!on && pressed_->isSelected()) pressed_->unselected();
    };
    listener_->onTouchEnded = [this](Touch* t, Event*) {
        // Tracking and pressed_ are cleared before the callback can run, because it may take the
        // menu off the scene and so enter onExit() from here.
        tracking_ = false;
        press_.ended(t->getLocation());
        MenuItem* item = pressed_;
        pressed_ = nullptr;
        if (!item) return;
        // Both are kept alive through the callback, since isRunning() and the releases below still
        // use them.
        retain();
        item->retain();
        // Unselecting comes first, so the callback finds the item back in its unpressed look and
        // scale.
        item->unselected();
        if (!press_.isScroll() && itemAt(t->getLocation()) == item) {
            item->activate();
            // The item took its own menu away (a screen replaced its buttons):
            // the rest of a quick double tap must not press what comes next.
            if (!isRunning()) EventDispatcher::shared().holdNewTouches(kTouchHoldSeconds);
        }
        item->release();
        release();
    };
    listener_->onTouchCancelled = [this](Touch* t, Event*) {
        tracking_ = false;
        press_.ended(t->getLocation());
        // A cancelled touch restores the item's look and never activates it.
        if (pressed_) pressed_->unselected();
        pressed_ = nullptr;
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::onExit() {
    // Leaves no item looking pressed if the menu is entered again later.
    if (pressed_) pressed_->unselected();
    pressed_ = nullptr;
    // The touch's end will not reach this menu any more: the scroll view it
    // was moving lets go now (where the finger is does not matter to it).
    press_.ended(Vec2());
    tracking_ = false;
    if (listener_) {
        EventDispatcher::shared().removeEventListener(listener_);
        listener_->release();
        // Null lets the next onEnter() make a new listener.
        listener_ = nullptr;
    }
    Layer::onExit();
}

// Starting at -padding leaves one gap fewer than there are items. Three items 100 wide with
// padding 5 give -5 + 3 * 105 = 310, so x starts at -155 and the centres fall at -105, 0 and 105.
// Hidden children take up room too, and y is reset to 0.
void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const auto& kids = getChildren();
    float width = -padding;
    for (Node* c : kids) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* c : kids) {
        const float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w / 2.0f, 0));
        x += w + padding;
    }
}

// Runs from the top down, first child highest: two items 40 high with padding 10 give a height of
// 90, y starts at 45 and the centres are 25 and -25.
void Menu::alignItemsVerticallyWithPadding(float padding) {
    const auto& kids = getChildren();
    float height = -padding;
    for (Node* c : kids) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2.0f;
    for (Node* c : kids) {
        const float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0, y - h / 2.0f));
        y -= h + padding;
    }
}

}  // namespace bf
