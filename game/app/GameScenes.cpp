// GameScenes.cpp - builds the scenes that screens move on to (see ui/GameScenes.h).
#include "ui/GameScenes.h"

#include "office/EventScene.h"
#include "office/OfficeScene.h"
#include "office/SettingLayer.h"
#include "story/StoryScene.h"

bf::Scene* CreateOfficeScene() { return OfficeScene::createScene(); }

bf::Scene* CreateStoryScene(bool replay, int chapter) { return StoryScene::createScene(replay, chapter); }

bf::Scene* CreateOpeningEventScene() { return EventScene::createScene(); }

void OpenSettingSheet(bf::Node* hud) { SettingLayer::create(hud); }
