// PlaceholderScene.h - a plain scene that names the screen it stands in for,
// used where the boot routes to a screen that has not been built yet.
#pragma once

#include <string>

#include "engine/scene/node.h"

// A scene with a centred caption "<name>" on a dark background.
bf::Scene* CreatePlaceholderScene(const std::string& name);
