// StoryScene.h - one chapter of the revenge story as a rolling text: a dimmed
// full-screen picture behind white text that rises from the bottom of the
// screen until it has left the top. The opening (chapter 0) and the ending (7)
// cross-fade through three pictures as the text rolls.
//
// Holding a finger on the screen rolls the text ten times faster. When the
// text has gone, the opening leads into the opening event, a chapter started
// by a purchase into the office, and a replay from the story list pops back
// to the scene it was pushed over. The back key ends a replay the same way; a
// first-time chapter always rolls on to its next scene.
#pragma once

#include "story/StoryTexts.h"
#include "ui/CustomLayer.h"

namespace bf {
class Label;
class Scene;
class Sprite;
}  // namespace bf

// The opening and the ending; chapters 1 … 6 follow the territories bought.
constexpr int kStoryOpeningChapter = 0;
constexpr int kStoryEndingChapter = 7;

class StoryScene : public CustomLayer {
public:
    // A scene holding one StoryScene for `chapter` (0 … 7).
    static bf::Scene* createScene(bool replay, int chapter);
    static StoryScene* create(bool replay, int chapter);
    const char* typeName() const override { return "StoryScene"; }

    bool initWithChapter(bool replay, int chapter);
    void update(float dt) override;

    // Points the text rises per 1/60 s, normally and while the screen is held.
    static constexpr float kNormalSpeed = 0.7f;
    static constexpr float kFastSpeed = 7.0f;

    int getChapter() const { return chapter; }
    bool isReplay() const { return replay; }
    float getSpeed() const { return speed; }
    bf::Label* getTextLabel() const { return textLabel; }
    bf::Sprite* getPicture() const { return picture; }
    bf::Sprite* getOldPicture() const { return oldPicture; }
    int getPictureSwitches() const { return pictureSwitches; }

private:
    void updatePictures(float y);
    void finish();

    bf::Label* textLabel = nullptr;
    float speed = kNormalSpeed;
    bool replay = false;
    int chapter = 0;
    int pictureSwitches = 0;
    bf::Sprite* oldPicture = nullptr;
    bf::Sprite* picture = nullptr;
    bool finished = false;
};
