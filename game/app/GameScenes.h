// GameScenes.h - the scene factories the boot routes to, in one place, so
// that a screen not built yet is replaced by a named placeholder.
#pragma once

namespace bf {
class Scene;
}

bf::Scene* CreateOfficeScene();
// The story scene: replay flag, the scene to return to (or none), chapter.
bf::Scene* CreateStoryScene(bool replay, bf::Scene* back, int chapter);
