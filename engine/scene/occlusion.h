// occlusion.h - the frame's occluders: before a frame is drawn, the nodes
// whose own drawing covers a rectangle of the screen with fully opaque
// pixels (Node::opaqueArea) are found and handed to the renderer, which
// leaves out what the frame would draw under them before their turn comes
// (Renderer::addOccluder; Node::visit says when it comes). The picture stays
// the same; the fill under opaque panels, plates and backgrounds is saved.
//
// Only nodes reached the way Node::visit draws them count: through nodes
// that visit like Node (no clip, render target or projection of their own),
// visible, without a global z. Small ones are passed over, and of the rest
// the kMaxOccluders largest are taken.
#pragma once

#include <cstddef>

#include "engine/core/base.h"

namespace bf {

class Node;
class Renderer;

// Occluders smaller than this (points squared, inside the view) save too
// little to be worth testing every quad against.
constexpr float kMinOccluderArea = 64 * 64;

// Hands `renderer` the occluders of the `rootCount` trees `roots` (drawn in
// that order; null ones are skipped) that lie in `view` (points of the
// frame's projection). Called between Renderer::beginFrame and the drawing.
void AddFrameOccluders(Node* const* roots, size_t rootCount, const Rect& view, Renderer& renderer);

}  // namespace bf
