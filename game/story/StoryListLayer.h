// StoryListLayer.h - the replay gallery of the story: a page view of the eight
// chapter pictures with the chosen chapter's title, a button that replays an
// unlocked chapter over the running scene, and a cancel button.
//
// Chapter 0 (the opening) and chapter 1 are always open; chapter i of 2-6
// opens once territory i - 1 is owned; the ending once the game is cleared.
// Locked pages show the lock picture and a hidden title, and cannot be
// watched. The owner polls `closed` and removes the list; a replay pushes the
// story scene and pops back to the list, which stays as it was.
#pragma once

#include "engine/scene/node.h"

namespace bf {
class Label;
class MenuItemSprite;
class PageView;
}  // namespace bf

class StoryListLayer : public bf::Layer {
public:
    static StoryListLayer* create();
    const char* typeName() const override { return "StoryListLayer"; }
    bool init() override;

    // Whether a chapter can be replayed, from the territories owned and the
    // cleared flag.
    static bool IsChapterUnlocked(int chapter);

    void pageChangeCallback(bf::Ref* sender, int event);
    void positivePushCalback();
    void closeButtonCallback();

    bool closed = false;
    int getChosenChapter() const { return chosenChapter; }
    bf::PageView* getPageView() const { return pageView; }

private:
    void showChapter(int chapter);
    // Turns `step` chapters on (a page key), stopping at the first and last.
    void turnPage(int step);

    int chosenChapter = 0;
    int currentArea = 0;
    bf::PageView* pageView = nullptr;
    bf::Label* titleLabel = nullptr;
    bf::MenuItemSprite* watchButton = nullptr;
    bf::Label* watchLabel = nullptr;
};
