// Launch, the splash and its routing, going to the background and back, the
// reminder notifications and the review reward, driven through the real game.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite_frame.h"
#include "game_fixture.h"
#include "state/DebtorData.h"
#include "state/SaveData.h"

using namespace bf;

namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int Count(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

// These texts must equal the game's own, byte for byte, since the tests count them in the dumped
// calls.
const char* kDaily = "秘書「シマからお金を回収しましょう」";
const char* kYakuza = "秘書「ヤクザが事務所にきてます！」";
const char* kCollect = "秘書「そろそろ顧客から回収できる時刻ですね。」";

class BootTest : public GameTest {
protected:
    std::string calls() {
        run("dump calls");
        return lastDump();
    }
    // Puts `n` loans into the ledger, each started `ago` seconds before now
    // (type 0 has a 240 s clock).
    void lend(int n, int ago) {
        // Adds to the ledger of the running game, so call it after launch and before the step that
        // reads the loans.
        DebtorData* d = Singleton<DebtorData>::GetInstance();
        for (int i = 0; i < n; ++i) {
            DebtorData::BORROWD_PERSON_DATA slot;
            // Back-dated by the game's clock: with `ago` at 230, a 240 s loan has 10 s left.
            slot.time = int(clock::now()) - ago;
            slot.money = 100000;
            slot.type = 0;
            d->AddBorrowdData(slot);
        }
    }
};

TEST_F(BootTest, LaunchMarksTheReturnAndTheFirstRunGoesToTheOpeningStory) {
    launch(false);
    EXPECT_TRUE(store().getBool("KEY_APP_BACK"));
    const std::string c = calls();
    EXPECT_NE(c.find("CancelNotification"), std::string::npos);
    EXPECT_NE(c.find("registerAdUtils"), std::string::npos);
    passSplash();
    // Tutorial state 0: the opening story follows, after the ledger was saved.
    EXPECT_FALSE(session().findNodesOfType("StoryScene").empty()) << tree().substr(0, 300);
    // No loan was made, so a key for index 49 shows that empty slots are saved too.
    EXPECT_TRUE(store().has("KEY_BORROWD_TYPE49"));
}

TEST_F(BootTest, SplashLastsTwoSecondsAndWaitsForTheSheet) {
    prepareFinishedTutorial();
    launch(false);
    // The sheet takes 3 s of frames to arrive.
    TextureCache::shared().setAsyncCompletionPolls(180);
    // A cold start: neither the sheet's picture nor the frames cut from it
    // are in memory (frames left behind would keep the old picture, and the
    // town's walkers would no longer share their batch's texture).
    TextureCache::shared().removeTexture("deformed_character.png");
    SpriteFrameCache::shared().removeSpriteFrames();
    run("restart");
    wait(2.5f);
    EXPECT_NE(tree().find("SplashScene"), std::string::npos);
    wait(1.0f);
    frames(40);
    EXPECT_EQ(tree().find("SplashScene"), std::string::npos);
    TextureCache::shared().setAsyncCompletionPolls(1);

    // Loaded at once: still two seconds of logo.
    run("restart");
    wait(1.9f);
    EXPECT_NE(tree().find("SplashScene"), std::string::npos);
    wait(0.2f);
    frames(40);
    EXPECT_EQ(tree().find("SplashScene"), std::string::npos);
}

TEST_F(BootTest, BackgroundWithFiveRunningLoansSchedulesEveryReminder) {
    prepareFinishedTutorial();
    launch(false);
    passSplash();
    lend(5, 0);
    run("background");
    const std::string c = calls();
    EXPECT_EQ(Count(c, kDaily), 30);
    EXPECT_EQ(Count(c, kYakuza), 3);
    // One reminder covers all five loans, not one for each.
    EXPECT_EQ(Count(c, kCollect), 1);
    EXPECT_EQ(store().getInt("KEY_BACKGROUND"), int(clock::now()));
    // Coming back cancels them.
    run("foreground");
    // More than one, because a launch alone already logs a cancel.
    EXPECT_GT(Count(calls(), "CancelNotification"), 1);
}

TEST_F(BootTest, CollectionReminderNeedsFiveRunningLoansAndComesNoSoonerThan30s) {
    struct Case {
        int loans, ago;
        int expected;
    };
    // Type 0's clock is 240 s: ago 230 leaves 10 s, ago 300 has already run out.
    const Case cases[] = {{4, 0, 0}, {5, 230, 1}, {5, 300, 0}};
    for (const Case& k : cases) {
        // gtest runs SetUp and TearDown once per test, so the loop calls them itself to give each
        // case a fresh game. The last case is left for gtest to tear down.
        TearDown();
        SetUp();
        prepareFinishedTutorial();
        launch(false);
        passSplash();
        lend(k.loans, k.ago);
        run("background");
        EXPECT_EQ(Count(calls(), kCollect), k.expected) << k.loans << " loans, " << k.ago << " s ago";
    }
}

TEST_F(BootTest, NoRemindersDuringTheTutorialOrWithPushOff) {
    prepareStore([](Store& s) {
        s.setInt("KEY_TUTORIAL_STATE", 5);
        // 77 is a marker: it survives only if going to the background during the tutorial does not
        // write the time.
        s.setInt("KEY_BACKGROUND", 77);
    });
    launch(false);
    passSplash();
    run("background");
    EXPECT_EQ(Count(calls(), kDaily), 0);
    EXPECT_EQ(store().getInt("KEY_BACKGROUND"), 77);

    TearDown();
    SetUp();
    prepareStore([](Store& s) {
        s.setInt("KEY_TUTORIAL_STATE", 10);
        s.setBool("Push", false);
    });
    launch(false);
    passSplash();
    run("background");
    EXPECT_EQ(Count(calls(), kDaily), 0);
    // With push off the time is still recorded, unlike during the tutorial; only the reminders are
    // left out.
    EXPECT_EQ(store().getInt("KEY_BACKGROUND"), int(clock::now()));
}

TEST_F(BootTest, ReviewRewardNeedsMoreThanFourSeconds) {
    struct Case {
        int secondsBefore;
        bool rewarded;
    };
    // The limit is strict: with the clock at 1800000000, a stored 1799999996 is 4 s ago and earns
    // nothing, while 1799999995 is 5 s ago and does.
    const Case cases[] = {{4, false}, {5, true}};
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        prepareStore([&](Store& s) {
            s.setInt("KEY_TUTORIAL_STATE", 10);
            s.setInt("REVIEW_TIME", 1800000000 - k.secondsBefore);
        });
        launch(false, 1800000000);
        // The stored time is cleared in both cases, so one visit is judged only once.
        EXPECT_EQ(store().getInt("REVIEW_TIME"), 0);
        EXPECT_EQ(store().getBool("REVIEW_UNLOCK"), k.rewarded);
        EXPECT_EQ(store().getInt("KEY_APPER0"), k.rewarded ? 1 : 0);
        EXPECT_EQ(calls().find("レビューありがとうございます！") != std::string::npos, k.rewarded);
    }
}

}  // namespace
