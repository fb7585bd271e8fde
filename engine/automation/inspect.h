// inspect.h - generic questions the automation interface asks about nodes and
// assets, answered for every engine widget in one place.
#pragma once

#include <functional>
#include <string>

namespace bf {

class Node;

// True when the node is a widget with an enabled state (menu items, buttons,
// sliders); the state goes to *enabled.
bool ReportsEnabled(Node* node, bool* enabled);
// True when a tap on the node reaches it through its container (a menu item
// is touched through its menu, which holds the listener).
bool IsTouchTarget(Node* node);

// Loads one asset by its resource name through the engine (picture, sheet,
// font, sound, shader). False with a message when it cannot.
bool LoadAsset(const std::string& name, std::string* error);
// Lets a module handle the names ending in `extension` (e.g. ".plist").
void SetAssetLoader(const std::string& extension, std::function<bool(const std::string&, std::string*)> loader);

}  // namespace bf
