// occlusion.cpp - finds the frame's occluders by walking the trees in the
// order Node::visit draws them, and keeps the largest.
#include "engine/scene/occlusion.h"

#include <algorithm>

#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace bf {

namespace {

struct Found {
    Rect rect;
    const Node* node;
    float area;
};

struct Occluders {
    Found list[kMaxOccluders];
    int count = 0;

    // Keeps the occluder if it is among the largest so far.
    void offer(const Rect& rect, const Node* node) {
        const float area = rect.size.width * rect.size.height;
        if (area < kMinOccluderArea) return;
        if (count < kMaxOccluders) {
            list[count++] = {rect, node, area};
            return;
        }
        Found* smallest =
            std::min_element(list, list + count, [](const Found& a, const Found& b) { return a.area < b.area; });
        if (smallest->area < area) *smallest = {rect, node, area};
    }
};

// The part of `r` inside `view` (empty when none).
Rect Inside(const Rect& r, const Rect& view) {
    const float x0 = std::max(r.minX(), view.minX()), x1 = std::min(r.maxX(), view.maxX());
    const float y0 = std::max(r.minY(), view.minY()), y1 = std::min(r.maxY(), view.maxY());
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Walks the tree as Node::visit draws it: the children below the node, the
// node, the rest.
void Find(Node* node, const Affine& parentTransform, const Rect& view, Occluders* found) {
    if (!node->isVisible() || node->getGlobalZOrder() != 0 || !node->visitsLikeNode()) return;
    const Affine world = parentTransform * node->nodeToParentTransform();
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) Find(children[i], world, view, found);
    Rect covered;
    if (node->opaqueArea(world, &covered)) found->offer(Inside(covered, view), node);
    for (; i < children.size(); ++i) Find(children[i], world, view, found);
}

}  // namespace

void AddFrameOccluders(Node* const* roots, size_t rootCount, const Rect& view, Renderer& renderer) {
    Occluders found;
    for (size_t i = 0; i < rootCount; ++i)
        if (roots[i]) Find(roots[i], Affine::identity(), view, &found);
    for (int i = 0; i < found.count; ++i) renderer.addOccluder(found.list[i].rect, found.list[i].node);
}

}  // namespace bf
