// clip_internal.h - the scissor stack shared by the clipping widgets (scroll
// views, layouts) inside the engine; not part of the public API.
#pragma once

#include "engine/core/base.h"

namespace bf {

class Renderer;

// Restricts drawing to `worldRect` (points of the current projection),
// intersected with the scissor already in force, until PopScissor.
void PushScissor(Renderer& renderer, const Rect& worldRect);
void PopScissor(Renderer& renderer);
// Axis-aligned world rectangle of a node's local box (0,0)-(w,h).
Rect WorldBox(const Affine& world, Size size);

}  // namespace bf
