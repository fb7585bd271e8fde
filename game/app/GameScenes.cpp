// GameScenes.cpp - scene factories used by the boot.
#include "app/GameScenes.h"

#include <string>

#include "app/PlaceholderScene.h"
#include "office/OfficeScene.h"

bf::Scene* CreateOfficeScene() { return OfficeScene::createScene(); }

bf::Scene* CreateStoryScene(bool, bf::Scene*, int chapter) {
    return CreatePlaceholderScene("ストーリー " + std::to_string(chapter) + " (StoryScene)");
}
