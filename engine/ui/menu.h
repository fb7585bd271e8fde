// menu.h - menus and menu items: tappable images, sprites and labels.
//
// A Menu owns one swallowing touch listener for all its items. A touch that
// begins on an enabled, visible item selects it (the item shows its pressed
// image); moving off unselects it, moving back selects it again; lifting the
// finger inside that same item calls its callback. Other items the finger
// passes over or is lifted on are never selected or activated. Inside a
// scroll view the scroll view follows the finger too, and a touch that has
// moved more than ScrollView::kDragThreshold is a scroll: the item shows
// unpressed and nothing activates (engine/ui/widgets.h). When the callback
// removes the menu itself, new touches are held for a moment
// (engine/scene/events.h).
// The opacity and the colour of a menu and of its items reach the items'
// pictures, so fading or tinting the menu fades or tints every button in it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "engine/ui/widgets.h"

namespace bf {

class Sprite;
class Label;
class EventListenerTouchOneByOne;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;
    const char* typeName() const override { return "MenuItem"; }

    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    // Runs the callback (when enabled).
    virtual void activate();
    void setCallback(Callback cb) { callback_ = std::move(cb); }

protected:
    bool initWithCallback(Callback cb);
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item shown by node images for its normal, pressed and disabled states.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, Callback cb = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Callback cb) {
        return create(normal, selected, nullptr, std::move(cb));
    }
    const char* typeName() const override { return "MenuItemSprite"; }

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_img_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

protected:
    bool initWithImages(Node* normal, Node* selected, Node* disabled, Callback cb);
    void showState();
    Node* normal_ = nullptr;
    Node* selected_img_ = nullptr;
    Node* disabled_ = nullptr;
};

// MenuItemSprite from image files.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback cb = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled,
                                 Callback cb = nullptr);
    const char* typeName() const override { return "MenuItemImage"; }
};

// An item that is a label; pressing it zooms the label a little.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, Callback cb = nullptr);
    const char* typeName() const override { return "MenuItemLabel"; }
    Node* getLabel() const { return label_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    void setDisabledColor(Color3B c) { disabledColor_ = c; }

private:
    Node* label_ = nullptr;
    float originalScale_ = 1;
    Color3B colorBackup_;
    Color3B disabledColor_{126, 126, 126};
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    ~Menu() override;
    bool init() override;
    const char* typeName() const override { return "Menu"; }

    void addItem(MenuItem* item) { addChild(item); }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // Lays the items out in a row (or column) centred on the menu's origin.
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);

    void onEnter() override;
    void onExit() override;

private:
    MenuItem* itemAt(Vec2 world);
    EventListenerTouchOneByOne* listener_ = nullptr;
    MenuItem* pressed_ = nullptr;  // the item the touch began on
    PressInScrollView press_;
    bool enabled_ = true;
    bool tracking_ = false;
};

}  // namespace bf
