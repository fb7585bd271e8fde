// BackKey.h - the back key closes the top-most open screen; the page keys
// turn the pages of the top-most screen that has pages.
//
// Every modal screen of the office and the town hands CloseOnBackKey the
// handler of its own close or cancel button. The engine gives the key to the
// listener of the screen drawn on top first; this listener runs the handler
// and stops the key there, so the screens under it, and the office's quit
// confirmation, never see it. A press of Back is therefore exactly a press of
// the top-most close button: the same sound, the same flags, and nothing at
// all while that button is inert (its handler then does nothing).
#pragma once

#include <functional>

namespace bf {
class Node;
}

// Adds to `screen` a keyboard listener (it lives as long as `screen`) that
// runs `close` when the back key is released and keeps the key from every
// listener under `screen`. Other keys pass on untouched.
void CloseOnBackKey(bf::Node* screen, std::function<void()> close);

// Adds to `screen` a keyboard listener (it lives as long as `screen`) that
// runs `turn(1)` when a PageForward key (an arrow key, the mouse wheel) is
// released and `turn(-1)` for PageBack, and keeps those keys from the
// screens under it (a sheet below does not scroll with the pages).
void TurnPagesOnPageKeys(bf::Node* screen, std::function<void(int step)> turn);
