// node_search.cpp - nodes in drawing order, found by text or class.
#include "engine/automation/node_search.h"

#include <algorithm>

#include "engine/automation/inspect.h"
#include "engine/core/json.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/text/label.h"

namespace bf {

namespace {

// Every visible node under `n` in drawing order.
void CollectDrawn(Node* n, std::vector<Node*>* out) {
    // A hidden node ends the walk here, so its children are left out even if they are visible
    // themselves.
    if (!n->isVisible()) return;
    const auto& kids = n->getChildren();
    size_t i = 0;
    // Children below zero are drawn before their parent, the rest after it. With z orders -2, -1,
    // 0, 3 the first loop takes two, then comes n, then the second loop goes on from the same i.
    // This needs getChildren to be sorted by z order.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) CollectDrawn(kids[i], out);
    out->push_back(n);
    for (; i < kids.size(); ++i) CollectDrawn(kids[i], out);
}

// Every node of the shown scene and the overlay in drawing order.
std::vector<Node*> DrawnNodes() {
    std::vector<Node*> all;
    if (Scene* s = Director::shared().getRunningScene()) CollectDrawn(s, &all);
    // The overlay comes last because it is drawn over the scene; either one may be absent.
    if (Node* o = Director::shared().getOverlay()) CollectDrawn(o, &all);
    return all;
}

// True when the node and every parent are visible and not fully transparent.
bool Shown(Node* n) {
    // CollectDrawn has already dropped hidden nodes, but it does not look at opacity, so a
    // see-through parent is caught only here.
    for (Node* p = n; p; p = p->getParent())
        if (!p->isVisible() || p->getOpacity() == 0) return false;
    return true;
}

}  // namespace

std::vector<Node*> FindTappableText(const std::string& text, std::vector<std::string>* allShowing) {
    std::vector<Node*> touchable = EventDispatcher::shared().touchableNodesInOrder();
    std::vector<Node*> found;
    for (Node* n : DrawnNodes()) {
        auto* l = dynamic_cast<Label*>(n);
        // The whole string must match, including case and blanks; part of a label's text is not
        // enough.
        if (!l || l->getString() != text || !Shown(n)) continue;
        bool reachable = false;
        // Climbs from the label to the root, since the text is often a child of what takes the
        // tap: for a button's title the label fails both tests and the Button above it passes.
        for (Node* p = n; p && !reachable; p = p->getParent()) {
            bool enabled = true;
            if (ReportsEnabled(p, &enabled) && enabled && IsTouchTarget(p)) reachable = true;
            // Catches nodes that are no known widget but have a touch listener of their own.
            if (std::find(touchable.begin(), touchable.end(), p) != touchable.end()) reachable = true;
        }
        if (allShowing) {
            const Vec2 c = CentreOf(n);
            allShowing->push_back(std::string(n->typeName()) + " at (" + JsonNumber(c.x) + ", " + JsonNumber(c.y) +
                                  ")" + (reachable ? "" : " (not touchable)"));
        }
        if (reachable) found.push_back(n);
    }
    return found;
}

// Compares exact class names, so asking for a base class does not find nodes of classes derived
// from it.
std::vector<Node*> FindNodesOfType(const std::string& type) {
    std::vector<Node*> out;
    for (Node* n : DrawnNodes())
        if (type == n->typeName() && Shown(n)) out.push_back(n);
    return out;
}

Vec2 CentreOf(Node* n) {
    const Size s = n->getContentSize();
    // The point is taken in the node's own space, from its corner: a 100 by 40 node gives (50, 20)
    // whatever its anchor. It is then moved to world space and to centred points.
    return Director::shared().worldToCentred(n->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f)));
}

}  // namespace bf
