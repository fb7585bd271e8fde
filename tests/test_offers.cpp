// The reward-video offers over the HUD, the territory share pop-up and the
// review pop-up, driven through the automation's answers: what the player
// is paid, what the store holds, and what the platform was asked.
#include <gtest/gtest.h>

#include "office/Popup_ClearShare.h"
#include "office/Popup_Review.h"
#include "office_fixture.h"
#include "platform/NativeEntryPoints.h"
#include "platform/ShareUtils.h"
#include "town_fixture.h"
#include "ui/MovieAdEventLayer.h"
#include "ui/TextWindow.h"

namespace {

// Occurrences of `key` in a dump.
int Count(const std::string& text, const std::string& key) {
    int n = 0;
    // The search resumes one byte after the start of the last match, so overlapping matches count
    // too: "aa" occurs twice in "aaa".
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) ++n;
    return n;
}

// Owns territories 0 .. count - 1, their first-entry events seen.
void OwnTerritories(bf::Store& s, int count) {
    // Level 1 is what marks a territory as owned here.
    for (int i = 0; i < count; ++i) s.setInt("KEY_MAP_LEVEL" + std::to_string(i), 1);
    // There is one event fewer than territories, because event e belongs to territory e + 1 and
    // territory 0 has none. With count 3, events 0 and 1 are marked seen; with count 1 the loop
    // does not run.
    for (int e = 0; e < count - 1; ++e) s.setBool("OFFICE_FIRST_BOOT_" + std::to_string(e), false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Reward videos in the office
// ---------------------------------------------------------------------------

class MovieOfferTest : public OfficeTest {
protected:
    // Taps are given in points from the centre of the screen with y upwards, so these buttons lie
    // below the middle. They are tied to the layout: if a button moves, its tap lands elsewhere.
    static constexpr const char* kTapVideoButton = "tap 230 -200";
    static constexpr const char* kTapWatch = "tap 160 -340";
    static constexpr const char* kTapCancel = "tap -160 -340";

    // Starts the game from a prepared store. The two singletons are dropped after the store is
    // written and before the launch, so that the next GetInstance builds them anew instead of
    // handing out one left from an earlier case.
    void enterWithTerritories(int owned, long long money = 1000000) {
        preparePlayer(money, kTutorialFinishedState, [owned](bf::Store& s) { OwnTerritories(s, owned); });
        Singleton<SaveData>::DestroyInstance();
        Singleton<MapData>::DestroyInstance();
        launch(false);
        passSplash();
        showOffice();
        hud()->setMovieAdButton();
    }
    // Opens the money offer and waits until the secretary has said it.
    MovieAdEventLayer* openShownOffer() {
        run(kTapVideoButton);
        MovieAdEventLayer* offer = hud()->GetMovieAdLayer();
        // Returns at once when the tap opened nothing, so callers must check for null before they
        // use the offer.
        if (!offer) return nullptr;
        wait(2.0f);
        return offer;
    }
    // Asks for a fresh dump on each call, so the result includes what was requested up to this
    // moment.
    std::string calls() {
        run("dump calls");
        return lastDump();
    }
};

// Runs the whole path for three ownership counts: open the offer, check its picture and text,
// watch, answer the message, then compare the money. The reward follows the highest territory
// owned, not the number of cases played before.
TEST_F(MovieOfferTest, MoneyOfferPaysByTheLastTerritoryOwned) {
    struct Case {
        int owned;
        int reward;
        const char* picture;
        const char* text;
    } cases[] = {
        {1, 400000, "secretary_01.png", "動画を見ると軍資金￥400,000の賄賂を受け取ることができます。"},
        {4, 1200000, "secretary_02.png", "動画を見ると軍資金￥1,200,000の賄賂を受け取ることができます。"},
        {6, 6000000, "secretary_03.png", "動画を見ると軍資金￥6,000,000の賄賂を受け取ることができます。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owned);
        // The framework has already run SetUp once before the body, so each case first tears that
        // down and starts afresh. The last case is torn down by the framework. Without this, the
        // money of one case would carry into the next.
        TearDown();
        SetUp();
        enterWithTerritories(c.owned);
        MovieAdEventLayer* offer = openShownOffer();
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->getSecretaryPicture(), c.picture);
        EXPECT_EQ(offer->reward, c.reward);
        EXPECT_EQ(offer->getTextWindow()->text, c.text);
        // The amount with its yen sign is red: letters 9 .. 9 + the amount's bytes.
        const int amountBytes = int(Singleton<Common>::GetInstance()->toStringWithAddComma(c.reward).size());
        // Positions count letters, not bytes: nine letters stand before the yen sign, which is
        // therefore letter 9. For 400,000 the amount has 7 characters, so the span ends at 9 + 7 =
        // 16, its last zero.
        EXPECT_EQ(offer->getTextWindow()->colorStart, 9);
        EXPECT_EQ(offer->getTextWindow()->colorEnd, 9 + amountBytes);

        run(kTapWatch);
        EXPECT_TRUE(DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::Movie));
        run("movie watched");
        EXPECT_TRUE(showsText("軍資金￥" + Singleton<Common>::GetInstance()->toStringWithAddComma(c.reward) +
                              "を獲得しました!"));
        run("answer ok");
        // Gives the answered offer time to close before the HUD is checked; the button that opened
        // it must be gone as well.
        wait(1.5f);
        EXPECT_EQ(hud()->GetMovieAdLayer(), nullptr);
        EXPECT_FALSE(hud()->isMovieAdButtonShown());
        EXPECT_EQ(money(), 1000000 + c.reward);
        // The store keeps the money as two halves under separate keys. Checking them joined,
        // beside the live amount, shows that the reward was saved and not merely displayed.
        EXPECT_EQ(storedPair("KEY_MONEY_ABOVE", "KEY_MONEY_BELOW"), 1000000 + c.reward);
    }
}

// Checks the span against fixed numbers, while the test above derives its end from the same
// formatter the game can use. "1,200,000" has nine characters, so the end is 9 + 9 = 18.
TEST_F(MovieOfferTest, ColourSpanOfOneMillionTwoHundredThousandRunsFromNineToEighteen) {
    enterWithTerritories(4);
    MovieAdEventLayer* offer = openShownOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getTextWindow()->colorStart, 9);
    EXPECT_EQ(offer->getTextWindow()->colorEnd, 18);
}

TEST_F(MovieOfferTest, RepeatedWatchedReportsPayOnce) {
    enterWithTerritories(1);
    ASSERT_NE(openShownOffer(), nullptr);
    run(kTapWatch);
    // The activity's answer, then the same report again, straight to the game.
    MovieAdFinishJni(true);
    MovieAdFinishJni(true);
    // The third report skips the platform entry point and calls the layer's static callback
    // directly, so both ways in are held to a single payment.
    MovieAdEventLayer::movieAdFinishCallback(true);
    wait(1.5f);
    // One payment gives 1,000,000 + 400,000; a second would give 1,800,000. The message is left
    // unanswered here, so the payment must not depend on the player's OK.
    EXPECT_EQ(money(), 1400000);
    EXPECT_EQ(Count(calls(), "を獲得しました!"), 1);
}

// Each case is a list of steps run in order, followed by the message it must bring up, if any. All
// three must end alike: the layer gone and the money unchanged.
TEST_F(MovieOfferTest, EndsWithoutRewardWhenCancelledUnreadyOrClosedEarly) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        const char* alert;  // or null
    } cases[] = {
        {"cancel", {kTapCancel}, nullptr},
        {"unready", {"movie unready", kTapWatch}, "動画が準備できませんでした。"},
        {"closed", {kTapWatch, "movie closed"}, "動画の視聴が完了できませんでした"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        enterWithTerritories(1);
        ASSERT_NE(openShownOffer(), nullptr);
        // Order matters in the steps: the video has to be made unready before the watch button is
        // tapped, and it can be closed early after that tap has opened it.
        for (const std::string& step : c.steps) run(step);
        if (c.alert) {
            EXPECT_TRUE(showsText(c.alert));
            run("answer ok");
        }
        wait(1.5f);
        EXPECT_EQ(hud()->GetMovieAdLayer(), nullptr);
        EXPECT_EQ(money(), 1000000);
    }
}

TEST_F(MovieOfferTest, CancelBeforeTheSecretaryHasFadedInPaysNothing) {
    enterWithTerritories(1);
    run(kTapVideoButton);
    MovieAdEventLayer* offer = hud()->GetMovieAdLayer();
    ASSERT_NE(offer, nullptr);
    frames(10);
    // Guards the premise: had the offer already been fully shown after ten frames, the test would
    // check an ordinary cancel instead of one during the fade-in.
    ASSERT_FALSE(offer->isOfferShown());
    // Calls the handler directly, so the cancel arrives at this exact moment whether or not the
    // button would take a tap yet.
    offer->buttonNoCallback(nullptr);
    // The fade-in may end in the same frame the HUD looks: the outcome stays.
    EXPECT_EQ(offer->reward, MovieAdEventLayer::kRewardNone);
    // Runs past the time the fade-in needs. If its end put the reward back after the cancel, the
    // money below would show it.
    wait(2.0f);
    EXPECT_EQ(hud()->GetMovieAdLayer(), nullptr);
    EXPECT_EQ(money(), 1000000);
}

TEST_F(MovieOfferTest, WatchButtonIsDisabledDuringTheTutorial) {
    enterOffice(1000000, 9);
    // The offer is created directly, with 0 for the money offer, and is not added to any scene,
    // since just the state of its button matters.
    MovieAdEventLayer* offer = MovieAdEventLayer::create(0);
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->getWatchButton()->isEnabled());
    offer->cleanup();  // never shown: what it scheduled would keep it alive
}

TEST_F(MovieOfferTest, AnswerAfterTheOfferIsGoneIsIgnored) {
    enterWithTerritories(1);
    ASSERT_NE(openShownOffer(), nullptr);
    run(kTapWatch);
    // The office goes away while the video plays.
    bf::Director::shared().replaceScene(OfficeScene::createScene());
    // A few frames let the old scene and the offer in it go away; the static pointer must then be
    // null, because the late report looks for its offer there.
    frames(3);
    EXPECT_EQ(MovieAdEventLayer::_mine, nullptr);
    run("movie watched");
    wait(1.5f);
    EXPECT_EQ(money(), 1000000);
    // Besides the unpaid money, no completion message may have been requested: the player is now
    // in an office that knows nothing of this video.
    EXPECT_EQ(Count(calls(), "視聴完了"), 0);
}

// ---------------------------------------------------------------------------
// Reward video in the town: every debt due at once
// ---------------------------------------------------------------------------

class TownOfferTest : public TownTest {};

TEST_F(TownOfferTest, WatchedVideoMakesEveryDebtDue) {
    // Each loan is slot, seconds since it was lent, amount and debtor type. Slots 0 and 3 leave a
    // gap, so making the debts due must not stop at the first empty slot.
    prepareTown({{0, 10, 100000, 0}, {3, 20, 200000, 1}});
    enterTown();
    run("tap 215 -390");  // the boost button
    MovieAdEventLayer* offer = hud()->GetMovieAdLayer();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->collectOffer, 1);
    wait(2.0f);
    EXPECT_EQ(offer->getTextWindow()->text, "動画を見ると、すぐに全員からお金を回収することができます。");
    run("tap 160 -340");
    run("movie watched");
    EXPECT_TRUE(showsText("全員から回収できるようになりました"));
    run("answer ok");
    frames(3);
    EXPECT_EQ(hud()->GetMovieAdLayer(), nullptr);
    DebtorData* debtors = Singleton<DebtorData>::GetInstance();
    for (int slot : {0, 3}) {
        // A lending time of 0 lies so far back that any return time has passed, which is how a
        // debt becomes due at once.
        EXPECT_EQ(debtors->borrowdPersons[slot].time, 0) << slot;
        // The default of -1 makes a missing key fail; a default of 0 would look like the expected
        // value.
        EXPECT_EQ(store().getInt("KEY_BORROWD_TIME" + std::to_string(slot), -1), 0) << slot;
    }
    // The stamp is compared with "at least" because the game's clock may have run on since kNow.
    EXPECT_GE(store().getInt("KEY_TOWN_SHARE_TIME"), int(kNow));
    // Every walker's clock is full now.
    for (TownHuman* h : walkers()) EXPECT_EQ(h->GetLoanTime(), 0);
}

// ---------------------------------------------------------------------------
// The territory share pop-up
// ---------------------------------------------------------------------------

class SharePopupTest : public OfficeTest {
protected:
    // Puts the pop-up into the office directly, without the purchase that normally brings it. The
    // caller has to remove it again where a second one follows.
    Popup_ClearShare* openShare(int index) {
        auto* popup = Popup_ClearShare::create(index, hud());
        office()->addChild(popup, 10);
        wait(0.6f);
        return popup;
    }
    bool shareShown() { return !nodesOfType("Popup_ClearShare").empty(); }
    // The get-money button, then the service.
    void share(const std::string& service) {
        // This leaves the post pending: the caller decides its outcome with a "post" command
        // afterwards.
        run("tap 0 -130");
        run("choose " + service);
    }
};

TEST_F(SharePopupTest, PanelShowsTheBonusOfTheTerritory) {
    enterOffice();
    struct Case {
        int index;
        const char* amount;
    } cases[] = {{1, "500,000"}, {2, "1,500,000"}, {3, "5,000,000"}, {4, "10,000,000"}, {5, "15,000,000"}};
    for (const Case& c : cases) {
        Popup_ClearShare* popup = openShare(c.index);
        // The yen sign directly before the amount matters: without it, the text for 500,000 would
        // also be found inside 1,500,000.
        EXPECT_TRUE(showsText(std::string("シマ拡大おめでとうございます！友達に自慢して\n軍資金￥") + c.amount +
                              "をGETして、\nスタートダッシュです！"))
            << c.index;
        // Removed by hand, with one frame to settle, so that the next case meets an office without
        // a pop-up.
        popup->removeFromParent();
        frames(1);
    }
}

TEST_F(SharePopupTest, SuccessfulPostPaysOnceAndCloses) {
    enterOffice();
    openShare(2);
    share("twitter");
    run("dump calls");
    // Index 2 is 渋谷, and both the message and the picture handed to the service must name it.
    EXPECT_NE(lastDump().find("渋谷までシマを拡大完了！"), std::string::npos);
    EXPECT_NE(lastDump().find("zor_twitter_shibuya.jpg"), std::string::npos);
    run("post success");
    EXPECT_TRUE(showsText("軍資金￥1,500,000を獲得しました!"));
    run("answer ok");
    // A second success report reaches nothing.
    Popup_ClearShare::successPost(ShareUtils::kServiceTwitter);
    wait(1.5f);
    // A finished pop-up stays in the tree until its owner removes it, so the static pointer is
    // still set here. The single bonus gives 1,000,000 + 1,500,000; a second would give 4,000,000.
    ASSERT_NE(Popup_ClearShare::_mine, nullptr);
    EXPECT_TRUE(Popup_ClearShare::_mine->finished);
    EXPECT_TRUE(Popup_ClearShare::_mine->accepted);
    EXPECT_EQ(money(), 2500000);
    EXPECT_EQ(storedPair("KEY_MONEY_ABOVE", "KEY_MONEY_BELOW"), 2500000);
}

TEST_F(SharePopupTest, FailedPostClosesWithoutBonusAndCancelledPostStaysOpen) {
    enterOffice();
    Popup_ClearShare* popup = openShare(1);
    share("facebook");
    run("post cancel");
    wait(0.5f);
    // A cancelled post returns the player to the same pop-up, which must accept another try; the
    // second share below uses it again.
    EXPECT_FALSE(popup->isClosing());
    EXPECT_TRUE(showsText("キャンセル"));
    share("facebook");
    run("post fail");
    wait(0.5f);
    EXPECT_TRUE(popup->finished);
    run("dump calls");
    // The dump covers the whole test, so neither the cancel nor the failure may have raised a
    // message.
    EXPECT_EQ(Count(lastDump(), "ShowAlert"), 0);
    EXPECT_EQ(money(), 1000000);
}

TEST_F(SharePopupTest, LinePostPaysOnTheNextForegroundUnlessThePopupIsGone) {
    enterOffice();
    Popup_ClearShare* first = openShare(1);
    share("line");
    run("post success");  // LINE reports nothing of its own
    wait(0.5f);
    // Nothing is paid while the result is unknown; the return to the foreground stands in for the
    // missing report.
    EXPECT_EQ(money(), 1000000);
    run("background");
    run("foreground");
    EXPECT_TRUE(showsText("軍資金￥500,000を獲得しました!"));
    run("answer ok");
    wait(1.5f);
    EXPECT_EQ(money(), 1500000);
    EXPECT_TRUE(first->finished);
    first->removeFromParent();  // as the office does

    // Again, but the pop-up is gone before the player comes back.
    Popup_ClearShare* second = openShare(3);
    share("line");
    run("post success");
    second->removeFromParent();
    frames(2);
    // Removing the pop-up must clear the waiting callback, or the next foreground would pay for
    // index 3 and the money would reach 6,500,000.
    EXPECT_EQ(ShareUtils::_lineCallback, nullptr);
    run("background");
    run("foreground");
    wait(1.5f);
    EXPECT_EQ(money(), 1500000);
}

// A result that comes after the pop-up has been destroyed touches nothing
// (the sanitizer build runs this too).
TEST_F(SharePopupTest, LateResultAfterThePopupIsGoneIsIgnored) {
    enterOffice();
    Popup_ClearShare* popup = openShare(4);
    share("twitter");
    // The service has been chosen already, so a post is pending when the pop-up goes.
    popup->removeFromParent();
    frames(2);
    EXPECT_EQ(Popup_ClearShare::_mine, nullptr);
    run("post success");
    // Besides the success report, the other two static entry points are called while no pop-up
    // exists; each must cope with a null _mine.
    Popup_ClearShare::selectServiceCalllback(ShareUtils::kServiceTwitter);
    Popup_ClearShare::faliedPost(ShareUtils::kServiceTwitter);
    wait(1.5f);
    EXPECT_EQ(money(), 1000000);
    run("dump calls");
    EXPECT_EQ(Count(lastDump(), "を獲得しました!"), 0);
}

TEST_F(SharePopupTest, CancelButtonCloses) {
    enterOffice();
    Popup_ClearShare* popup = openShare(5);
    run("tap-text キャンセル");
    // The flag is set at the end of the closing, not by the tap, so it must still be false here.
    EXPECT_FALSE(popup->finished);
    wait(0.4f);
    EXPECT_TRUE(popup->finished);
    // finished tells that the pop-up is done, accepted whether a post succeeded; a cancel sets the
    // first and leaves the second false.
    EXPECT_FALSE(popup->accepted);
    EXPECT_EQ(money(), 1000000);
}

// ---------------------------------------------------------------------------
// The review pop-up
// ---------------------------------------------------------------------------

class ReviewPopupTest : public OfficeTest {
protected:
    // An office entered with the review armed.
    void enterArmed() {
        // The flag is written before the launch, so the office finds the review already armed when
        // it is entered.
        preparePlayer(2000000, kTutorialFinishedState, [](bf::Store& s) { s.setBool("ReviewPopup", true); });
        Singleton<SaveData>::DestroyInstance();
        launch(false);
        passSplash();
        showOffice();
        wait(0.6f);
    }
    bool reviewShown() { return !nodesOfType("Popup_Review").empty(); }
};

TEST_F(ReviewPopupTest, ShownOncePerInstallationWhateverIsPressed) {
    struct Case {
        const char* name;
        const char* press;  // or null: the app is closed while it shows
    } cases[] = {{"review", "tap 0 -130"}, {"refuse", "tap-text つまらない･･･"}, {"closed", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        enterArmed();
        ASSERT_TRUE(reviewShown()) << tree();
        // Both flags must have changed while the pop-up is still open, before any press. The
        // "closed" case depends on it: there the restart follows with no button pressed.
        EXPECT_TRUE(Singleton<SaveData>::GetInstance()->getReviewFinished());
        EXPECT_FALSE(Singleton<SaveData>::GetInstance()->getReviewPopupMake());
        if (c.press) {
            run(c.press);
            wait(2.5f);
            EXPECT_FALSE(reviewShown());
        }
        // The restart keeps the store, unlike the TearDown and SetUp at the head of the loop, so
        // what was saved before it decides whether the review returns.
        run("restart");
        passSplash();
        showOffice();
        wait(0.6f);
        EXPECT_FALSE(reviewShown());
        run("dump calls");
        // Counted after the restart, so a second request made by the new run would show up too.
        EXPECT_EQ(Count(lastDump(), "ShowMarketReview"), std::string(c.name) == "review" ? 1 : 0);
    }
}

TEST_F(ReviewPopupTest, ReviewButtonWaitsTwoSecondsBeforeClosing) {
    enterArmed();
    run("tap 0 -130");
    // The two waits bracket the delay: at 1.0 seconds the pop-up must still be there, at 1.0 + 1.2
    // = 2.2 seconds it must be gone.
    wait(1.0f);
    EXPECT_TRUE(reviewShown());
    wait(1.2f);
    EXPECT_FALSE(reviewShown());
}

// Pictures of both reward-video offers, the share pop-up and the review
// pop-up at three aspects, for review; runs only when BF_SCREENSHOT_DIR is set.
class OfferScreenshots : public MovieOfferTest {};

TEST_F(OfferScreenshots, ScreenshotsForReview) {
    const char* dir = std::getenv("BF_SCREENSHOT_DIR");
    // The skip leaves the test body, so dir is not null in the lambda below.
    if (!dir) GTEST_SKIP() << "set BF_SCREENSHOT_DIR to write the pictures";
    struct Size {
        int height;
        const char* suffix;
    } sizes[] = {{1136, ""}, {853, "_4x3"}, {1386, "_19_5x9"}};
    std::string error;
    auto shot = [&](const std::string& name, const char* suffix) {
        EXPECT_TRUE(session().screenshot(std::string(dir) + "/" + name + suffix + ".png", &error)) << error;
    };
    for (const Size& size : sizes) {
        TearDown();
        SetUp();
        // Set after SetUp and before the launch, the order the fixtures with a screen size
        // parameter keep as well.
        windowHeight_ = size.height;
        preparePlayer(1000000, kTutorialFinishedState, [](bf::Store& s) { OwnTerritories(s, 3); });
        // Launched with GL, since pictures are read back; the other tests here check state and do
        // without it.
        launch(true);
        passSplash();
        showOffice();

        // The money offer in the office, once the secretary has said it all.
        MovieAdEventLayer* money = hud()->openMovieAdOffer(0);
        ASSERT_NE(money, nullptr);
        wait(5.0f);
        shot("movie_offer_money", size.suffix);
        // Each layer is removed before the next one opens, so no picture shows two of them.
        money->removeFromParent();
        frames(1);

        // The collect offer as the town shows it.
        MovieAdEventLayer* collect = MovieAdEventLayer::create(1);
        ASSERT_NE(collect, nullptr);
        hud()->addChild(collect, UILayer::kMovieAdOfferZ);
        wait(5.0f);
        shot("movie_offer_collect", size.suffix);
        collect->removeFromParent();
        frames(1);

        auto* share = Popup_ClearShare::create(2, hud());
        office()->addChild(share, 10);
        wait(1.0f);
        shot("share_popup", size.suffix);
        share->removeFromParent();
        frames(1);

        auto* review = Popup_Review::create();
        office()->addChild(review, 10);
        wait(1.0f);
        shot("review_popup", size.suffix);
        review->removeFromParent();
        frames(1);
    }
}

// ---------------------------------------------------------------------------
// The share pop-up in the office's first-entry event
// ---------------------------------------------------------------------------

// Buying 渋谷 and entering the office: the share pop-up first, then the
// secretary's lines once it has closed; the bonus lands in the store.
TEST_F(SharePopupTest, FirstEntryAfterAPurchaseSharesBeforeTheSecretary) {
    preparePlayer(1000000, kTutorialFinishedState, [](bf::Store& s) {
        // OwnTerritories marks events 0 and 1 as seen, and the next line sets event 1 back to
        // unseen. In the reverse order the event would be lost and no pop-up would appear.
        OwnTerritories(s, 3);
        s.setBool("OFFICE_FIRST_BOOT_1", true);
    });
    Singleton<SaveData>::DestroyInstance();
    Singleton<MapData>::DestroyInstance();
    launch(false);
    passSplash();
    showOffice();
    wait(0.6f);
    ASSERT_NE(Popup_ClearShare::_mine, nullptr) << tree();
    // Event 1 belongs to territory 2, the last of the three owned.
    EXPECT_EQ(Popup_ClearShare::_mine->getIndex(), 2);
    EXPECT_EQ(office()->GetSecretary(), nullptr);
    EXPECT_TRUE(hud()->isMovieAdButtonShown());  // a reward video is ready
    share("twitter");
    run("post success");
    run("answer ok");
    wait(1.5f);
    // Here the office opened the pop-up and also removes it once it has finished, which then lets
    // the secretary appear.
    EXPECT_TRUE(nodesOfType("Popup_ClearShare").empty());
    EXPECT_NE(office()->GetSecretary(), nullptr);
    EXPECT_EQ(money(), 2500000);
    EXPECT_EQ(storedPair("KEY_MONEY_ABOVE", "KEY_MONEY_BELOW"), 2500000);
}

// ---------------------------------------------------------------------------
// The sheet both pop-ups share is blank: each lays its own ribbon on it
// ---------------------------------------------------------------------------

TEST_F(ReviewPopupTest, ReviewAndSharePopupsEachShowTheirOwnRibbon) {
    enterArmed();
    ASSERT_TRUE(reviewShown());
    EXPECT_NE(tree().find("ribbon_review.png"), std::string::npos);
    EXPECT_EQ(tree().find("ribbon_expansion.png"), std::string::npos) << "the review does not celebrate a territory";
    run("tap-text つまらない･･･");
    wait(2.5f);
    // The review has to be out of the tree first, or its ribbon would still be found by the last
    // check.
    ASSERT_FALSE(reviewShown());
    auto* share = Popup_ClearShare::create(2, hud());
    office()->addChild(share, 10);
    wait(0.6f);
    EXPECT_NE(tree().find("ribbon_expansion.png"), std::string::npos);
    EXPECT_EQ(tree().find("ribbon_review.png"), std::string::npos);
}
