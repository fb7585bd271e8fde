// node_search.h - finding what the player sees: the nodes of the shown scene
// and the overlay in drawing order, by the text they show or by their class,
// and where a node's centre lies in the centred design points scripts use.
#pragma once

#include <string>
#include <vector>

#include "engine/core/base.h"

namespace bf {

class Node;

// Visible labels showing exactly `text` that a tap can reach (a touch
// listener or an enabled widget on the label or above it). `allShowing`, when
// given, gets one line for every visible label showing the text, reachable or
// not, for error messages.
std::vector<Node*> FindTappableText(const std::string& text, std::vector<std::string>* allShowing = nullptr);
// The visible nodes of a class (typeName()) in drawing order.
std::vector<Node*> FindNodesOfType(const std::string& type);
// Centre of a node's content rectangle in centred design points.
Vec2 CentreOf(Node* node);

}  // namespace bf
