// SaveWarningStrip.h - tells the player during play, in every scene, that
// progress is not being saved: the save stopped taking writes (a full disk,
// the save moved or removed while the game runs) or the game plays on a save
// it cannot write.
//
// The strip lies over the room of the footer banner at the bottom of the
// screen, which every screen keeps free of its buttons, above every scene and
// below the platform's dialogs. It takes no touches. It shows while progress
// is not being saved and goes as soon as the save takes writes again, so one
// failure shows it once, and a new failure after a recovery shows it again.
#pragma once

#include "engine/scene/node.h"

namespace bf {
class Store;
}

class SaveWarningStrip : public bf::Node {
public:
    // What the strip says.
    static const char* const kText;

    // True when progress is not reaching the save now.
    static bool ProgressNotSaved(const bf::Store& store);
    // Puts the strip above every scene, once (the scene graph takes it along
    // when it goes, at a relaunch).
    static void Install();

    static SaveWarningStrip* create();
    const char* typeName() const override { return "SaveWarningStrip"; }
    void onEnter() override;
    void update(float dt) override;

private:
    bool build();
};
