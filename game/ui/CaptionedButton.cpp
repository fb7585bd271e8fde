// CaptionedButton.cpp - a captioned picture button in its own menu.
#include "ui/CaptionedButton.h"

#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "state/GameLook.h"

using namespace bf;

// Builds the picture item, hangs the outlined caption on it as a child and wraps it in a new menu;
// onPress must not be empty, because the press handler calls it unchecked.
Menu* MakeCaptionedButton(const std::string& normal, const std::string& pressed, const BUTTON_CAPTION& caption,
                          std::function<void()> onPress) {
    auto* item = MenuItemImage::create(normal, pressed, [onPress](Ref*) { onPress(); });
    Label* label = Label::createWithTTF(caption.text, kFontBold, caption.size);
    label->setTextColor(caption.colour);
    label->enableOutline(caption.outline);
    // Half the item's size is its middle: a 200 by 80 picture puts the caption at (100, 40).
    label->setPosition(Vec2(item->getContentSize().width * 0.5f, item->getContentSize().height * 0.5f));
    item->addChild(label, 1);
    return Menu::create({item});
}
