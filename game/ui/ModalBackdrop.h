// ModalBackdrop.h - the two parts every modal screen of the game puts under
// itself: the black backdrop, centred and sized to cover the whole visible
// area at any aspect, and the touch listener that swallows every
// touch so nothing under the screen reacts.
#pragma once

namespace bf {
class Dimmer;
class Node;
}  // namespace bf

// A black veil at (0, 0) of a centred layer, fully transparent, covering the
// visible area; the caller fades it to its own opacity (or colours it).
bf::Dimmer* CreateModalBackdrop();

// Scales `picture` (a backdrop picture drawn at its centre) to cover the
// visible area, now and whenever the visible size changes.
void ScaleToCoverScreen(bf::Node* picture);

// Adds to `owner` a touch listener that takes every touch before anything
// drawn under `owner` can (it lives as long as `owner`). It is a modal
// barrier: when `owner` leaves the screen, touches that begin within a double
// tap's interval are held, so the taps that closed it never act below.
void SwallowTouchesUnder(bf::Node* owner);
