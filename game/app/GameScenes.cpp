// GameScenes.cpp - builds the scenes that screens move on to (see ui/GameScenes.h).
#include "ui/GameScenes.h"

#include <string>

#include "app/PlaceholderScene.h"
#include "lending/EventScene.h"
#include "office/OfficeScene.h"

bf::Scene* CreateOfficeScene() { return OfficeScene::createScene(); }

bf::Scene* CreateStoryScene(bool, bf::Scene*, int chapter) {
    return CreatePlaceholderScene("ストーリー " + std::to_string(chapter) + " (StoryScene)");
}

// Until the story scene is part of the game a purchase leads straight back to
// the office, where the first-entry event celebrates the new territory.
bf::Scene* CreatePurchaseStoryScene(int) { return OfficeScene::createScene(); }

bf::Scene* CreateOpeningEventScene() { return EventScene::createScene(); }
