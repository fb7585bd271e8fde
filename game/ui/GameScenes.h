// GameScenes.h - the scenes one screen moves on to, and the sheets the HUD
// opens over itself. Declared here, below every
// screen, so that a screen can lead to another without including it; built in
// game/app/GameScenes.cpp, the one place that knows every screen.
#pragma once

namespace bf {
class Node;
class Scene;
}  // namespace bf

bf::Scene* CreateOfficeScene();
// A chapter 0 … 7 of the story; a replay pops back to the scene it was pushed over.
bf::Scene* CreateStoryScene(bool replay, int chapter);
// The opening event that follows the opening chapter of a new game.
bf::Scene* CreateOpeningEventScene();
// Opens the settings sheet over `hud`; the sheet removes itself when closed.
void OpenSettingSheet(bf::Node* hud);
