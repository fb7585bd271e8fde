// Dimmer.h - the darkening layer under pop-ups, visits and dialogs: a plain
// colour rectangle (no picture, so the renderer draws it as an untextured
// quad) covering the whole visible area around its parent's origin, which is
// the centre of the screen for the centred layers that own one.
#pragma once

#include "engine/core/base.h"

namespace bf {
class Sprite;
}

// A black dimmer at `opacity`, not yet attached.
bf::Sprite* CreateDimmer(uint8_t opacity);
