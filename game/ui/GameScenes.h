// GameScenes.h - the scenes one screen moves on to. Declared here, below every
// screen, so that a screen can lead to another without including it; built in
// game/app/GameScenes.cpp, the one place that knows every screen (and that
// stands in a named placeholder for a screen not built yet).
#pragma once

namespace bf {
class Scene;
}

bf::Scene* CreateOfficeScene();
// The story scene: replay flag, the scene to return to (or none), chapter.
bf::Scene* CreateStoryScene(bool replay, bf::Scene* back, int chapter);
// What a purchase leads to: story chapter 1 … 6 after territory 0 … 5, 7 after the ending.
bf::Scene* CreatePurchaseStoryScene(int chapter);
// The opening event that follows the opening chapter of a new game.
bf::Scene* CreateOpeningEventScene();
