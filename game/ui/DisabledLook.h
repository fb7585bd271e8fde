// DisabledLook.h - how a button picture looks while its button is disabled:
// the picture at full opacity, darkened to half its brightness. It looks as
// the picture would at half opacity over the dark dimmer of a modal screen,
// but nothing under the button (the HUD's footer buttons and their captions)
// shows through it.
#pragma once

#include <cstdint>
#include <string>

namespace bf {
class Sprite;
}  // namespace bf

// The grey each colour channel of a disabled picture is multiplied by.
constexpr uint8_t kDisabledGrey = 128;

// A sprite of `picture` in the disabled look, for a menu item's disabled image.
bf::Sprite* CreateDisabledImage(const std::string& picture);
