// test_story.cpp - the rolling story chapters and the chapter gallery, driven
// through the real game: what scene follows a chapter, the picture
// cross-fades, the hold-to-speed-up, the frame pacing, the locks and replays.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/scene/sprite.h"
#include "engine/ui/widgets.h"
#include "game_fixture.h"
#include "story/StoryListLayer.h"
#include "story/StoryScene.h"
#include "ui/GameScenes.h"

namespace {

// Tests look the story scene up in the running game's node tree on each call instead of keeping
// it, because a chapter removes its own scene when it ends. A null from story() is therefore how a
// test sees that the chapter is over.
class StoryTest : public GameTest {
protected:
    StoryScene* story() {
        auto all = nodesOfType("StoryScene");
        return all.empty() ? nullptr : static_cast<StoryScene*>(all.front());
    }
    bool onScene(const std::string& type) {
        bf::Scene* s = scene();
        // While a transition runs, the running scene is the TransitionScene, so the answer is
        // false for both the old and the new type. Callers run enough frames to outlast the fade
        // before they ask.
        if (!s || dynamic_cast<bf::TransitionScene*>(s)) return false;
        // Only direct children are compared: the name asked for, such as "OfficeScene", is that of
        // a node placed in the running scene, not of the scene itself.
        for (bf::Node* c : s->getChildren())
            if (c->typeName() == type) return true;
        return false;
    }
    // Holds the screen so the text rolls fast, until the story scene is gone.
    int rollToTheEnd(int maxFrames = 20000) {
        session().press(bf::Vec2(0, 0));
        int n = 0;
        // The frame limit keeps a chapter that never ends from hanging the run. Reaching it is not
        // reported as a failure here, so callers check story() or the next scene themselves.
        while (story() && n < maxFrames) {
            frames(1);
            ++n;
        }
        // The touch is lifted on both ways out of the loop, otherwise the next chapter would start
        // with the screen held and roll fast.
        session().release(bf::Vec2(0, 0));
        return n;
    }
    std::string music() { return bf::Audio::shared().musicState().file; }
    void playChapter(int chapter) {
        // False asks for a first-time chapter, which leads on to the office; the replay tests pass
        // true.
        bf::Director::shared().replaceScene(StoryScene::createScene(false, chapter));
        frames(1);
    }
};

TEST_F(StoryTest, AFreshInstallOpensWithTheOpeningChapterAndItsThreePictures) {
    // No save is prepared before the launch, which is what makes this a fresh install.
    launch(false);
    passSplash();
    ASSERT_NE(story(), nullptr) << tree();
    EXPECT_EQ(story()->getChapter(), kStoryOpeningChapter);
    EXPECT_FALSE(story()->isReplay());
    EXPECT_NE(music().find("story_op"), std::string::npos) << music();
    EXPECT_TRUE(showsText("これは復讐に燃えた、ある男(主人公)の物語ーーー。") ||
                story()->getTextLabel()->getString().rfind("これは復讐に燃えた、ある男(主人公)の物語ーーー。", 0) == 0);

    // Each picture change is a cross-fade: both pictures partly visible at once.
    bool sawCrossFade[3] = {false, false, false};
    // The hold is written out here instead of calling rollToTheEnd, because the pictures have to
    // be looked at on every frame.
    session().press(bf::Vec2(0, 0));
    for (int i = 0; i < 20000 && story(); ++i) {
        StoryScene* s = story();
        // Both opacities above 60 on the same frame rule out a hard cut. The number of switches so
        // far is the index, so the array of three covers counts 0 to 2, and an opening with more
        // pictures needs a longer one.
        if (s->getOldPicture() && s->getPicture()->getOpacity() > 60 && s->getOldPicture()->getOpacity() > 60)
            sawCrossFade[s->getPictureSwitches()] = true;
        // With two switches made and the old picture gone, the last fade is over and the third
        // picture must be the one left.
        if (s->getPictureSwitches() == 2 && !s->getOldPicture())
            EXPECT_EQ(s->getPicture()->getImageName(), "story_op_02.png");
        frames(1);
    }
    session().release(bf::Vec2(0, 0));
    EXPECT_TRUE(sawCrossFade[1]);
    EXPECT_TRUE(sawCrossFade[2]);
    EXPECT_EQ(story(), nullptr);
    frames(200);  // the 2 s fade
    EXPECT_FALSE(onScene("StoryScene")) << tree();
}

TEST_F(StoryTest, HoldingTheScreenRollsTenTimesFasterAndLiftingRestoresIt) {
    prepareFinishedTutorial();
    launch(false);
    passSplash();
    playChapter(1);
    ASSERT_NE(story(), nullptr);
    bf::Label* text = story()->getTextLabel();
    float y0 = text->getPositionY();
    frames(10);
    // The distance over ten frames is compared, not the position, so the label's starting height
    // does not matter.
    EXPECT_NEAR(text->getPositionY() - y0, 10 * StoryScene::kNormalSpeed, 1e-3);

    session().press(bf::Vec2(100, -200));
    y0 = text->getPositionY();
    frames(10);
    EXPECT_NEAR(text->getPositionY() - y0, 10 * StoryScene::kFastSpeed, 1e-3);

    session().release(bf::Vec2(100, -200));
    // The start is read again after the release, so the fast stretch does not count towards this
    // distance.
    y0 = text->getPositionY();
    frames(10);
    EXPECT_NEAR(text->getPositionY() - y0, 10 * StoryScene::kNormalSpeed, 1e-3);
}

TEST_F(StoryTest, AFasterDisplayRollsTheTextNoFasterThanAPhone) {
    prepareFinishedTutorial();
    launch(false);
    passSplash();
    playChapter(2);
    bf::Label* text = story()->getTextLabel();
    const float y0 = text->getPositionY();
    // One second at 144 Hz moves the text as far as one second at 60 Hz.
    for (int i = 0; i < 144; ++i) session().frame(1.0f / 144.0f);
    // The speed constant is the distance per 1/60 s. Moving that far on each drawn frame would
    // give 144 steps instead of 60, 2.4 times too far. The wider tolerance leaves room for the
    // rounding of 144 small additions.
    EXPECT_NEAR(text->getPositionY() - y0, 60 * StoryScene::kNormalSpeed, 0.05);
}

TEST_F(StoryTest, ChaptersAfterAPurchaseShowOnePictureAndLeadToTheOffice) {
    struct Case {
        int chapter;
        const char* picture;
        const char* firstLine;
        const char* music;
    };
    // Music is matched as part of the file name: "story.mp3" does not occur in a name with
    // "story_ed", so the ending cannot pass with the common track or the other way round.
    const Case cases[] = {
        {1, "story_00.png", "【会社の立ち上げと決意】", "story.mp3"},
        {4, "story_03.png", "【絶対に屈しない心】", "story.mp3"},
        {6, "story_05.png", "【近づく終焉の時】", "story.mp3"},
        {7, "story_ed_00.png", "遂に彼は目標だった10億円を達成し、”ある男”の情報も掴んだ。", "story_ed"},
    };
    prepareFinishedTutorial();
    launch(false);
    passSplash();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        playChapter(c.chapter);
        ASSERT_NE(story(), nullptr);
        EXPECT_EQ(story()->getPicture()->getImageName(), c.picture);
        EXPECT_EQ(story()->getTextLabel()->getString().rfind(c.firstLine, 0), 0u);
        EXPECT_NE(music().find(c.music), std::string::npos) << music();
        rollToTheEnd();
        // The ending is let off this check; for it only the office after the next 200 frames is
        // required.
        if (c.chapter != kStoryEndingChapter) EXPECT_EQ(story(), nullptr);
        frames(200);
        EXPECT_TRUE(onScene("OfficeScene")) << tree();
    }
}

TEST_F(StoryTest, TheBackKeyEndsAReplayButNotAFirstTimeChapter) {
    prepareFinishedTutorial();
    launch(false);
    passSplash();
    frames(120);
    playChapter(3);
    run("key back");
    frames(5);
    ASSERT_NE(story(), nullptr) << "a first-time chapter rolls on";

    bf::Director::shared().replaceScene(CreateOfficeScene());
    frames(120);
    // The replay is pushed over the office instead of replacing it, so ending it has a scene to
    // return to.
    bf::Director::shared().pushScene(StoryScene::createScene(true, 3));
    frames(5);
    ASSERT_NE(story(), nullptr);
    run("key back");
    frames(200);
    EXPECT_EQ(story(), nullptr);
    EXPECT_TRUE(onScene("OfficeScene")) << tree();
}

class StoryListTest : public StoryTest {
protected:
    StoryListLayer* openList() {
        StoryListLayer* list = StoryListLayer::create();
        scene()->addChild(list, 100);
        frames(1);
        return list;
    }
    bool pageLocked(StoryListLayer* list, int page) {
        bf::Layout* p = list->getPageView()->getPage(page);
        // The lock is read from the picture shown, not from the save. The cast is unchecked, so
        // the ImageView must stay the first child of each page.
        auto* image = static_cast<bf::ImageView*>(p->getChildren().front());
        return image->getRenderer()->getImageName() == "img_story_lock.png";
    }
    void turnTo(StoryListLayer* list, int page) {
        list->getPageView()->scrollToPage(page);
        // The page turn is animated; the frames let it settle before the chosen chapter and its
        // title are read.
        frames(60);
    }
};

TEST_F(StoryListTest, WithOnlyTheFirstTerritoryPagesZeroAndOneAreOpen) {
    prepareFinishedTutorial();
    launch(false);
    passSplash();
    StoryListLayer* list = openList();
    EXPECT_TRUE(showsText("【Story-00】\nオープニング")) << tree();
    EXPECT_TRUE(showsText("このストーリーを見る"));
    for (int page = 0; page < kStoryTextChapterCount; ++page) EXPECT_EQ(pageLocked(list, page), page >= 2) << page;

    turnTo(list, 2);
    // A locked page can still be turned to and counts as chosen; only its title is hidden and its
    // button dead.
    EXPECT_EQ(list->getChosenChapter(), 2);
    EXPECT_TRUE(showsText("【Story-??】\n？？？？？？？")) << tree();
    const auto buttons = nodesOfType("MenuItemSprite");
    // The watch button is disabled: tapping it replays nothing.
    run("tap-text このストーリーを見る");
    frames(10);
    EXPECT_TRUE(nodesOfType("StoryScene").empty());

    turnTo(list, 1);
    EXPECT_TRUE(showsText("【Story-01】\n会社の立ち上げと決意"));

    run("tap-text キャンセル");
    EXPECT_TRUE(list->closed);
}

// The desktop's page keys (arrow keys, mouse wheel) turn the chapters as they
// turn the album's pages, one a key, stopping at the first and the last.
TEST_F(StoryListTest, PageKeysTurnTheChapters) {
    prepareFinishedTutorial();
    launch(false);
    passSplash();
    StoryListLayer* list = openList();
    run("key page-forward");
    frames(60);
    EXPECT_EQ(list->getPageView()->getCurrentPageIndex(), 1);
    EXPECT_EQ(list->getChosenChapter(), 1);
    EXPECT_TRUE(showsText("【Story-01】\n会社の立ち上げと決意")) << tree();
    run("key page-back");
    frames(60);
    EXPECT_EQ(list->getChosenChapter(), 0);
    run("key page-back");  // already on the first
    frames(60);
    EXPECT_EQ(list->getPageView()->getCurrentPageIndex(), 0);
    // From page 0 the last page is kStoryTextChapterCount - 1 turns away, so the final three
    // presses land on the last page and must change nothing.
    for (int i = 0; i < kStoryTextChapterCount + 2; ++i) {
        run("key page-forward");
        frames(60);
    }
    EXPECT_EQ(list->getPageView()->getCurrentPageIndex(), kStoryTextChapterCount - 1);
}

TEST_F(StoryListTest, AfterTheEndingEveryChapterIsOpen) {
    prepareStore([](bf::Store& s) {
        s.setInt("KEY_TUTORIAL_STATE", 10);
        // All six territories are owned and the ending flag is set, in contrast to the single
        // territory of the first list test.
        for (int i = 0; i < 6; ++i) s.setInt("KEY_MAP_LEVEL" + std::to_string(i), 1);
        s.setBool("KEY_ALL_CLEARD", true);
    });
    launch(false);
    passSplash();
    StoryListLayer* list = openList();
    for (int page = 0; page < kStoryTextChapterCount; ++page) EXPECT_FALSE(pageLocked(list, page)) << page;
}

TEST_F(StoryListTest, AReplayReturnsToTheListWithTheOfficeMusicOfTheTerritoriesOwned) {
    struct Case {
        int owned;
        const char* music;
    };
    for (const Case& c : {Case{1, "office_000"}, Case{5, "office_001"}}) {
        SCOPED_TRACE(c.owned);
        // Each case needs a fresh game with its own save. Calling TearDown and then SetUp keeps
        // the pairs balanced with the SetUp before the test body and the TearDown after it.
        TearDown();
        SetUp();
        prepareStore([&](bf::Store& s) {
            s.setInt("KEY_TUTORIAL_STATE", 10);
            // Owning 5 writes KEY_MAP_LEVEL0 to KEY_MAP_LEVEL4.
            for (int i = 0; i < c.owned; ++i) s.setInt("KEY_MAP_LEVEL" + std::to_string(i), 1);
        });
        launch(false);
        passSplash();
        frames(120);
        StoryListLayer* list = openList();
        turnTo(list, 1);
        run("tap-text このストーリーを見る");
        frames(200);
        ASSERT_NE(story(), nullptr) << tree();
        EXPECT_TRUE(story()->isReplay());
        EXPECT_EQ(story()->getChapter(), 1);
        rollToTheEnd();
        frames(200);
        EXPECT_TRUE(onScene("OfficeScene")) << tree();
        // The list is searched for by type again, not reached through the earlier pointer, so this
        // shows it is in the tree after the replay.
        EXPECT_FALSE(nodesOfType("StoryListLayer").empty()) << "the list is found again";
        EXPECT_NE(music().find(c.music), std::string::npos) << music();
    }
}

}  // namespace

// The chapter list (its room, the page's mount, the title plaque) on the
// first and a middle page, and the story scene's pictures of the opening, the
// first chapter and the ending, at 640 x 1136, 4:3 and 19.5:9
// (story_list_<page>_<size>.png, story_scene_<chapter>_<size>.png), for
// review; runs only when BF_SCREENSHOT_DIR names a folder.
TEST_F(StoryListTest, ScreenshotsForReview) {
    const char* dir = std::getenv("BF_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set BF_SCREENSHOT_DIR to write the pictures";
    forEachReviewSize([&](const std::string& suffix) {
        preparePlayer(1000000, kTutorialFinishedState, [](bf::Store& s) {
            for (int area = 0; area < 6; ++area) s.setInt("KEY_MAP_LEVEL" + std::to_string(area), 1);
        });
        launch(true);
        passSplash();
        StoryListLayer* list = openList();
        frames(10);
        run(std::string("screenshot ") + dir + "/story_list_0_" + suffix + ".png");
        turnTo(list, 3);
        run(std::string("screenshot ") + dir + "/story_list_3_" + suffix + ".png");
        for (int chapter : {0, 1, 7}) {
            bf::Director::shared().pushScene(StoryScene::createScene(true, chapter));
            frames(200);
            run(std::string("screenshot ") + dir + "/story_scene_" + std::to_string(chapter) + "_" + suffix + ".png");
            // Each chapter is popped before the next is pushed, so the list's scene is underneath
            // every time and scenes do not pile up.
            bf::Director::shared().popScene();
            frames(5);
        }
    });
}
