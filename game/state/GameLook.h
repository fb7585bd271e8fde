// GameLook.h - the font files and colours the game's screens share, written
// once. Kept in state/ so that every layer that draws (ui/, the screens, the
// platform's dialogs, app/) can reach it without including a screen.
#pragma once

#include "engine/core/base.h"

// The game's faces (under resources/ or generated into the build tree).
constexpr const char* kFontBlack = "fonts/mplus-2p-black.ttf";
constexpr const char* kFontBold = "fonts/mplus-2p-bold.ttf";
// Has the few signs the M+ faces lack (the full-width yen sign); also the
// PC screen's face.
constexpr const char* kFontTetsubin = "fonts/tetsubinGothic.ttf";

// Plain text colours.
constexpr bf::Color4B kBlack(0, 0, 0, 255);
constexpr bf::Color4B kWhite(255, 255, 255, 255);
// The amount in a customer's or a yakuza's line ("￥…" in blue).
constexpr bf::Color3B kAmountColor(72, 126, 197);
