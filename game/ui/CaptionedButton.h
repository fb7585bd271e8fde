// CaptionedButton.h - a button of a picture with its caption written across
// its middle, in a menu of its own: the OK and cancel buttons of the pop-ups
// and the story list. The caller places the menu and adds it.
#pragma once

#include <functional>
#include <string>

#include "engine/core/base.h"

namespace bf {
class Menu;
}

struct BUTTON_CAPTION {
    std::string text;
    float size;
    bf::Color4B colour;
    bf::Color4B outline;  // drawn at the label's default outline width
};

bf::Menu* MakeCaptionedButton(const std::string& normal, const std::string& pressed, const BUTTON_CAPTION& caption,
                              std::function<void()> onPress);
