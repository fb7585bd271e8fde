// GameScenes.cpp - scene factories used by the boot.
#include "app/GameScenes.h"

#include <string>

#include "app/PlaceholderScene.h"

bf::Scene* CreateOfficeScene() { return CreatePlaceholderScene("事務所 (OfficeScene)"); }

bf::Scene* CreateStoryScene(bool, bf::Scene*, int chapter) {
    return CreatePlaceholderScene("ストーリー " + std::to_string(chapter) + " (StoryScene)");
}
