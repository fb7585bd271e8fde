// test_tutorial.cpp - the guided first game, played headlessly from a fresh
// install with taps, holds and frames only: every tutorial state on the way,
// the secretary's lines, the spotlights and what they let through, the three
// scripted visitors, the forced refusal and the threats that cannot fail; the
// restart rules when the player quits half way; the album's one-time
// explanation; and, with BF_SCREENSHOT_DIR set, a picture of every step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/sprite.h"
#include "engine/ui/menu.h"
#include "lending/Gang.h"
#include "lending/LoanSelect.h"
#include "office/EventScene.h"
#include "office/OfficeScene.h"
#include "story/StoryScene.h"
#include "story/TutorialLayer.h"
#include "territory/MapListLayer.h"
#include "territory/Popup_MapBuy.h"
#include "town_fixture.h"
#include "ui/Secretary.h"

namespace {

std::vector<std::string> Lines(std::initializer_list<int> indices) {
    std::vector<std::string> out;
    for (int i : indices) out.push_back(TutorialLayer::ScriptLine(i));
    return out;
}

class TutorialTest : public TownTest {
protected:
    // Where the PC button sits, in centred points.
    static constexpr const char* kTapPc = "tap 0 35";

    // --- what the player sees ---
    OfficeScene* office() {
        auto nodes = nodesOfType("OfficeScene");
        return nodes.empty() ? nullptr : static_cast<OfficeScene*>(nodes[0]);
    }
    bool sceneSettled() { return scene() && !dynamic_cast<bf::TransitionScene*>(scene()); }
    int storedState() { return store().getInt("KEY_TUTORIAL_STATE"); }
    std::string tapAt(bf::Vec2 p) { return "tap " + std::to_string(p.x) + " " + std::to_string(p.y); }
    int ledgerCount() {
        int n = 0;
        for (const auto& slot : Singleton<DebtorData>::GetInstance()->borrowdPersons)
            if (slot.type != DebtorData::kEmptySlotType) ++n;
        return n;
    }
    int storedLedgerCount() {
        int n = 0;
        for (int i = 0; i < DebtorData::kBorrowdSlotCount; ++i)
            if (store().getInt("KEY_BORROWD_TYPE" + std::to_string(i), -1) != DebtorData::kEmptySlotType) ++n;
        return n;
    }
    // Runs frames until `done` holds (at most `seconds`).
    // A full-screen ad (every 100th mail, 20th visitor, 7th scene switch
    // since the app started) is closed as a player would.
    bool waitFor(const std::function<bool()>& done, float seconds = 10) {
        for (int i = 0; i < int(seconds * 60) && !done(); ++i) {
            closeAdCard();
            frames(1);
        }
        closeAdCard();
        return done();
    }
    // Taps the menu item under `root` whose picture is `image`.
    void tapItem(bf::Node* root, const std::string& image) {
        bf::Node* found = nullptr;
        std::function<void(bf::Node*)> search = [&](bf::Node* n) {
            if (auto* item = dynamic_cast<bf::MenuItemSprite*>(n))
                if (auto* normal = dynamic_cast<bf::Sprite*>(item->getNormalImage()))
                    if (normal->getImageName() == image) found = n;
            for (bf::Node* c : n->getChildren()) search(c);
        };
        search(root);
        ASSERT_NE(found, nullptr) << "no button " << image;
        run(tapAt(session().centreOf(found)));
    }
    void tapPc() {
        run(kTapPc);
        closeAdCard();
    }
    // Waits for the overlay's hint, the sign that touches pass again.
    TutorialLayer* waitForHint(int type) {
        waitFor([&] { return tutorialOverlay(type) && tutorialOverlay(type)->hintLabel; });
        TutorialLayer* t = tutorialOverlay(type);
        EXPECT_NE(t, nullptr) << "no overlay of type " << type;
        if (t) EXPECT_FALSE(t->blocking);
        return t;
    }
    void shot(const std::string& name) {
        if (!shotsDir_) return;
        std::string error;
        EXPECT_TRUE(session().screenshot(std::string(shotsDir_) + "/tutorial_" + name + suffix_ + ".png", &error))
            << error;
    }

    // --- the steps of a new game; each checks what it passes ---

    // Holds the screen until the running chapter has rolled by.
    void rollChapter(int chapter) {
        ASSERT_TRUE(waitFor([&] { return !nodesOfType("StoryScene").empty() && sceneSettled(); })) << tree();
        EXPECT_EQ(static_cast<StoryScene*>(nodesOfType("StoryScene")[0])->getChapter(), chapter);
        session().press(bf::Vec2(0, 0));
        waitFor([&] { return nodesOfType("StoryScene").empty(); }, 300);
        session().release(bf::Vec2(0, 0));
    }

    // The opening chapter, the opening event with the starting funds, the
    // first territory bought in the list's tutorial mode, chapter 1, the office.
    void playOpening() {
        passSplash();
        rollChapter(kStoryOpeningChapter);
        ASSERT_TRUE(waitFor([&] { return !nodesOfType("EventScene").empty() && sceneSettled(); })) << tree();
        auto* event = static_cast<EventScene*>(nodesOfType("EventScene")[0]);
        EXPECT_EQ(storedState(), TUTORIAL_NEW_GAME);
        // Her three lines, read as a player reads them.
        waitFor(
            [&] {
                if (!nodesOfType("MapListLayer").empty()) return true;
                Secretary* s = event->GetSecretary();
                if (s && s->state == Secretary::STATE_IN && !s->window->text.empty() && !s->window->isRead)
                    run(tapAt(session().centreOf(s->window->background)));
                return false;
            },
            30);
        auto lists = nodesOfType("MapListLayer");
        ASSERT_EQ(lists.size(), 1u) << tree();
        auto* list = static_cast<MapListLayer*>(lists[0]);
        EXPECT_TRUE(list->IsTutorialMode());
        EXPECT_EQ(money(), 1000000);
        wait(1.0f);
        shot("0_first_territory");
        run(tapAt(session().centreOf(list->GetBuyButton())));
        ASSERT_TRUE(waitFor([&] { return !nodesOfType("Popup_MapBuy").empty(); })) << tree();
        wait(0.6f);
        run("tap-text " + static_cast<Popup_MapBuy*>(nodesOfType("Popup_MapBuy")[0])->GetConfirmText());
        rollChapter(1);
        ASSERT_TRUE(waitFor([&] { return office() && sceneSettled(); }, 10)) << tree();
        EXPECT_EQ(Singleton<MapData>::GetInstance()->GetMapLevel(0), 1);
    }

    // State 1: three lines, the PC spotlight, 20 mails.
    void playPcLesson() {
        ASSERT_NE(office(), nullptr);
        EXPECT_EQ(storedState(), TUTORIAL_PC);
        EXPECT_EQ(money(), OfficeScene::kTutorialMoney);
        EXPECT_EQ(loans(), 0);
        EXPECT_EQ(ledgerCount(), 0);
        TutorialLayer* t = tutorialOverlay(TUTORIAL_PC);
        ASSERT_NE(t, nullptr) << tree();
        // Before she has spoken the PC does not take a tap.
        wait(2.0f);
        const int mails = Singleton<SaveData>::GetInstance()->GetMailNum();
        run(kTapPc);
        EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetMailNum(), mails);
        waitFor([&] { return t->secretary && t->secretary->state == Secretary::STATE_IN; });
        frames(20);
        shot("1_pc_lines");
        EXPECT_EQ(readTutorialLines(), Lines({0, 1, 2}));
        t = waitForHint(TUTORIAL_PC);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetSpotlightCentre(), bf::Vec2(0, 20));
        EXPECT_EQ(t->GetSpotlightSize(), bf::Size(350, 250));
        EXPECT_EQ(t->hintLabel->getString(), "画面をタップ！");
        ASSERT_NE(t->textWindow, nullptr);
        EXPECT_EQ(t->textWindow->text, TutorialLayer::ScriptLine(35));
        EXPECT_FALSE(office()->GetHud()->m_IsButtonEnable);
        wait(3.0f);
        shot("1_pc_spotlight");
        for (int i = 0; i < OfficeScene::kTutorialTaps; ++i) {
            EXPECT_EQ(storedState(), TUTORIAL_PC);
            tapPc();
        }
        EXPECT_EQ(storedState(), TUTORIAL_LOAN);
        EXPECT_EQ(t->type, TUTORIAL_LOAN);
    }

    // State 2: the visitors 2, 0 and 20, lent to whatever is answered.
    void playLoanLesson() {
        TutorialLayer* t = tutorialOverlay(TUTORIAL_LOAN);
        ASSERT_NE(t, nullptr);
        frames(2);
        ASSERT_NE(office()->GetLoanSelect(), nullptr);
        // Until she has explained, the visitor takes no tap: the request
        // keeps typing instead of showing whole.
        frames(10);
        run(tapAt(session().centreOf(office()->GetLoanSelect()->GetTextWindow()->background)));
        frames(1);
        EXPECT_FALSE(office()->GetLoanSelect()->GetTextWindow()->isShown);
        waitFor([&] { return t->secretary && t->secretary->state == Secretary::STATE_IN; });
        frames(30);
        shot("2_loan_lines");
        EXPECT_EQ(readTutorialLines(), Lines({3, 4, 5}));
        for (int v = 0; v < TutorialLayer::kScriptedVisitorCount; ++v) {
            SCOPED_TRACE(v);
            ASSERT_TRUE(waitFor([&] { return office()->GetLoanSelect() != nullptr; }));
            LoanSelect* visitor = office()->GetLoanSelect();
            EXPECT_EQ(visitor->customerType, TutorialLayer::kScriptedVisitors[v]);
            run(tapAt(session().centreOf(visitor->GetTextWindow()->background)));  // the whole request at once
            waitFor([&] { return visitor->isButtonsRevealed(); });
            wait(1.0f);
            if (v == 0) shot("2_visitor");
            const long long before = money();
            const int amount = visitor->requestMoney;
            tapItem(visitor, "gohome.png");  // 帰らせる is off during the lesson
            frames(2);
            EXPECT_EQ(visitor->requestMoney, amount);
            tapItem(visitor, "loan.png");
            wait(1.0f);
            tapItem(visitor, "close.png");
            frames(2);
            closeAdCard();
            EXPECT_EQ(money(), before - amount);
            EXPECT_EQ(loans(), v + 1);
            EXPECT_EQ(ledgerCount(), v + 1);
            EXPECT_EQ(storedLedgerCount(), v + 1);
            EXPECT_EQ(storedState(), TUTORIAL_LOAN);
        }
        waitFor([&] { return t->secretary && t->secretary->state == Secretary::STATE_IN; });
        EXPECT_EQ(readTutorialLines(), Lines({36}));
        EXPECT_EQ(storedState(), TUTORIAL_TOWN);
        if (stopped()) return;
        t = waitForHint(TUTORIAL_LOAN);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->phase, TutorialLayer::PHASE_SPOTLIGHT);
        EXPECT_EQ(t->hintLabel->getString(), "タップして移動");
        EXPECT_EQ(t->GetSpotlightSize(), bf::Size(250, 240));
        const bf::Vec2 button = session().centreOf(office()->GetHud()->GetSceneSwitchButton());
        EXPECT_NEAR(t->GetSpotlightCentre().y, button.y, 1.0f);
        wait(0.5f);
        shot("2_town_spotlight");
        run(tapAt(button));
        ASSERT_TRUE(waitFor([&] { return town() && sceneSettled(); })) << tree();
    }

    // States 3 to 7: the town, the refusing last debtor, two threats, the collection.
    void playTownLesson() {
        TutorialLayer* t = tutorialOverlay(TUTORIAL_TOWN);
        ASSERT_NE(t, nullptr) << tree();
        ASSERT_EQ(walkers().size(), 3u);
        waitFor([&] { return t->secretary && t->secretary->state == Secretary::STATE_IN; });
        frames(20);
        shot("3_town_lines");
        EXPECT_EQ(readTutorialLines(), Lines({6, 7}));
        EXPECT_EQ(storedState(), TUTORIAL_THREATEN_1);
        if (stopped()) return;
        frames(2);
        EXPECT_TRUE(tutorialOverlay(TUTORIAL_TOWN) == nullptr) << "the town removes a finished overlay";
        wait(3.0f);
        for (TownHuman* h : walkers()) EXPECT_TRUE(h->isDue());
        // The first two pay; the last always refuses.
        int paid = 0;
        for (TownHuman* h : walkers()) {
            tapWalker(h);
            frames(2);
            if (dialog()) break;
            ++paid;
        }
        EXPECT_EQ(paid, 2);
        ThreatenEvent* d = dialog();
        ASSERT_NE(d, nullptr);
        waitFor([&] { return d->GetPhase() == ThreatenEvent::PHASE_WAIT_TAP; });
        run("tap 0 0");
        frames(40);
        t = tutorialOverlay(TUTORIAL_THREATEN_1);
        ASSERT_NE(t, nullptr);
        waitFor([&] { return t->secretary && t->secretary->state == Secretary::STATE_IN; });
        frames(20);
        shot("4_threaten_lines");
        EXPECT_EQ(readTutorialLines(), Lines({8, 9, 10}));
        EXPECT_EQ(storedState(), TUTORIAL_THREATEN_2);
        if (stopped()) return;
        ASSERT_TRUE(waitFor([&] { return d->GetPhase() == ThreatenEvent::PHASE_CHOICE; }));
        frames(30);
        EXPECT_FALSE(d->GetCollectItem()->isEnabled());
        // Two threats; neither can fail.
        const struct {
            int type;
            std::vector<std::string> lines;
            int after;
        } threats[] = {{TUTORIAL_THREATEN_2, Lines({11, 12, 13}), TUTORIAL_THREATEN_3},
                       {TUTORIAL_THREATEN_3, Lines({14, 15}), TUTORIAL_COLLECTED}};
        for (const auto& threat : threats) {
            run(tapAt(session().centreOf(d->GetThreatenItem())));
            frames(70);
            EXPECT_FALSE(d->fled);
            ASSERT_NE(tutorialOverlay(threat.type), nullptr);
            EXPECT_EQ(readTutorialLines(), threat.lines);
            EXPECT_EQ(storedState(), threat.after);
            if (stopped()) return;
        }
        EXPECT_EQ(d->GetThreatCount(), 3);
        EXPECT_FALSE(d->GetThreatenItem()->isEnabled());
        EXPECT_TRUE(d->GetCollectItem()->isEnabled());
        const long long before = money();
        const int collected = d->GetCollectMoney();
        collect();
        tapItem(d, "back_city.png");
        frames(2);
        EXPECT_EQ(dialog(), nullptr);
        t = tutorialOverlay(TUTORIAL_COLLECTED);
        ASSERT_NE(t, nullptr) << tree();
        waitFor([&] { return t->secretary && t->secretary->state == Secretary::STATE_IN; });
        frames(20);
        shot("7_collected_lines");
        EXPECT_EQ(readTutorialLines(), Lines({16, 17}));
        t = waitForHint(TUTORIAL_COLLECTED);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(storedState(), TUTORIAL_GANG_1);
        EXPECT_EQ(money(), before + collected);
        if (stopped()) return;
        EXPECT_EQ(loans(), 0);
        EXPECT_EQ(ledgerCount(), 0);
        const bf::Vec2 button = session().centreOf(hud()->GetSceneSwitchButton());
        EXPECT_NEAR(t->GetSpotlightCentre().y, button.y, 1.0f);
        shot("7_office_spotlight");
        run(tapAt(button));
        ASSERT_TRUE(waitFor([&] { return office() && sceneSettled() && !town(); })) << tree();
    }

    // States 8 and 9: two lines, the PC, the yakuza, four lines.
    void playGangLesson() {
        ASSERT_TRUE(waitFor([&] { return tutorialOverlay(TUTORIAL_GANG_1) != nullptr; })) << tree();
        TutorialLayer* t = tutorialOverlay(TUTORIAL_GANG_1);
        waitFor([&] { return t->secretary && t->secretary->state == Secretary::STATE_IN; });
        frames(20);
        shot("8_gang_lines");
        EXPECT_EQ(readTutorialLines(), Lines({18, 19}));
        EXPECT_EQ(storedState(), TUTORIAL_GANG_2);
        if (stopped()) return;
        t = waitForHint(TUTORIAL_GANG_1);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->phase, TutorialLayer::PHASE_SPOTLIGHT);
        EXPECT_EQ(t->GetSpotlightCentre(), bf::Vec2(0, 20));
        EXPECT_EQ(t->textWindow, nullptr);
        wait(1.0f);
        shot("8_pc_spotlight");
        for (int i = 0; i < OfficeScene::kTutorialTaps; ++i) tapPc();
        frames(2);
        ASSERT_NE(office()->GetGang(), nullptr);
        EXPECT_EQ(tutorialOverlay(), nullptr);
        const long long before = money();
        const int tribute = office()->GetGang()->tribute;
        wait(1.5f);
        tapItem(office()->GetGang(), "close.png");
        frames(2);
        EXPECT_EQ(money(), before - tribute);
        t = tutorialOverlay(TUTORIAL_GANG_2);
        ASSERT_NE(t, nullptr);
        waitFor([&] { return t->secretary && t->secretary->state == Secretary::STATE_IN; });
        frames(20);
        shot("9_gang_lines");
        EXPECT_EQ(readTutorialLines(), Lines({20, 21, 22, 23}));
        EXPECT_EQ(storedState(), TUTORIAL_FINISHED);
        frames(2);
        EXPECT_EQ(tutorialOverlay(), nullptr) << "the office removes the finished overlay";
        EXPECT_TRUE(office()->GetHud()->m_IsButtonEnable);
    }

    // Ends the running game and empties its data folder: the next launch is a new install.
    void freshInstall() {
        if (session_) session_->shutdown();
        session_.reset();
        app_.applicationWillRelaunch();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }

    // Plays a fresh install until the stored state reaches `state`.
    void playUntil(int state) {
        stopAt_ = state;
        playOpening();
        for (auto step : {&TutorialTest::playPcLesson, &TutorialTest::playLoanLesson, &TutorialTest::playTownLesson,
                          &TutorialTest::playGangLesson}) {
            if (HasFatalFailure() || stopped()) return;
            (this->*step)();
        }
    }
    // True once the state a play stops at has been reached.
    bool stopped() { return storedState() >= stopAt_; }

    int stopAt_ = TUTORIAL_FINISHED;
    const char* shotsDir_ = nullptr;
    std::string suffix_;
};

TEST_F(TutorialTest, AFreshInstallPlaysFromTheFirstFrameToTheEndOfTheTutorial) {
    launch(false);
    playUntil(TUTORIAL_FINISHED);
    ASSERT_EQ(storedState(), TUTORIAL_FINISHED);
    ASSERT_FALSE(HasFatalFailure());

    // With the price of 池袋 in the store, the territory list sells it and
    // chapter 2 plays before the office; its first opening explains the list
    // without touching the tutorial state.
    run("set KEY_MONEY_ABOVE int 20");
    run("set KEY_MONEY_BELOW int 0");
    wait(0.5f);
    run(tapAt(session().centreOf(office()->GetHud()->GetTownListBadge()->getParent())));
    ASSERT_TRUE(waitFor([&] { return !nodesOfType("MapListLayer").empty(); })) << tree();
    ASSERT_NE(tutorialOverlay(TUTORIAL_MAP_LIST), nullptr) << tree();
    EXPECT_EQ(readTutorialLines(), Lines({28, 29, 30, 31}));
    frames(2);
    EXPECT_EQ(tutorialOverlay(), nullptr);
    EXPECT_EQ(storedState(), TUTORIAL_FINISHED);
    auto* list = static_cast<MapListLayer*>(nodesOfType("MapListLayer")[0]);
    ASSERT_NE(list->GetBuyButton(), nullptr);
    run(tapAt(session().centreOf(list->GetBuyButton())));
    ASSERT_TRUE(waitFor([&] { return !nodesOfType("Popup_MapBuy").empty(); })) << tree();
    wait(0.6f);
    run("tap-text " + static_cast<Popup_MapBuy*>(nodesOfType("Popup_MapBuy")[0])->GetConfirmText());
    rollChapter(2);
    ASSERT_TRUE(waitFor([&] { return office() && sceneSettled(); }, 10)) << tree();
    EXPECT_EQ(Singleton<MapData>::GetInstance()->GetMapLevel(1), 1);
    EXPECT_EQ(money(), 2000000 - 1500000);
    EXPECT_EQ(storedState(), TUTORIAL_FINISHED);
}

// Quitting at every step of the tutorial, killed or closed: states 1 to 7
// start the office lesson over with 500,000 and no loans; 8 and 9 the yakuza
// lesson, with the money and ledger as they were.
TEST_F(TutorialTest, QuittingAtEachStepRestartsItsLesson) {
    for (const char* how : {"restart hard", "restart"}) {
        for (int state = TUTORIAL_PC; state <= TUTORIAL_GANG_2; ++state) {
            SCOPED_TRACE(std::string(how) + " in state " + std::to_string(state));
            freshInstall();
            launch(false);
            playUntil(state);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(storedState(), state);
            const long long moneyBefore = money();
            const long long loansBefore = loans();
            const int ledgerBefore = ledgerCount();

            run(how);
            passSplash();
            ASSERT_TRUE(waitFor([&] { return office() && sceneSettled(); })) << tree();
            frames(2);
            if (state <= TUTORIAL_COLLECTED) {
                EXPECT_EQ(storedState(), TUTORIAL_PC);
                EXPECT_EQ(money(), OfficeScene::kTutorialMoney);
                EXPECT_EQ(loans(), 0);
                EXPECT_EQ(ledgerCount(), 0);
                EXPECT_EQ(storedLedgerCount(), 0);
                EXPECT_NE(tutorialOverlay(TUTORIAL_PC), nullptr);
            } else {
                EXPECT_EQ(storedState(), TUTORIAL_GANG_1);
                EXPECT_EQ(money(), moneyBefore);
                EXPECT_EQ(loans(), loansBefore);
                EXPECT_EQ(ledgerCount(), ledgerBefore);
                EXPECT_NE(tutorialOverlay(TUTORIAL_GANG_1), nullptr);
            }
            // The relaunched lesson plays on to the end.
            stopAt_ = TUTORIAL_FINISHED;
            if (state <= TUTORIAL_COLLECTED) {
                playPcLesson();
                if (!HasFatalFailure()) playLoanLesson();
                if (!HasFatalFailure()) playTownLesson();
            }
            if (!HasFatalFailure()) playGangLesson();
            EXPECT_EQ(storedState(), TUTORIAL_FINISHED);
            if (HasFatalFailure()) return;
        }
    }
}

// The album's explanation: shown on its first opening only, it blocks the
// page arrows while it shows and never changes the tutorial state.
TEST_F(TutorialTest, TheAlbumExplainsItselfOnceAndLeavesTheStateAlone) {
    preparePlayer(1000000, TUTORIAL_FINISHED);
    launch(false);
    passSplash();
    ASSERT_TRUE(waitFor([&] { return office() && sceneSettled(); }));
    auto openAlbum = [&] {
        session().tap(bf::Vec2(-170, -320));  // the album button
        frames(120);
    };
    openAlbum();
    auto albums = nodesOfType("CustomerListLayer");
    ASSERT_EQ(albums.size(), 1u) << tree();
    TutorialLayer* t = tutorialOverlay(TUTORIAL_CUSTOMER_LIST);
    ASSERT_NE(t, nullptr) << tree();
    EXPECT_EQ(t->clipper, nullptr) << "no veil and no spotlight";
    EXPECT_EQ(readTutorialLines(), Lines({24, 25, 26, 27}));
    frames(2);
    EXPECT_EQ(tutorialOverlay(), nullptr);
    EXPECT_EQ(storedState(), TUTORIAL_FINISHED);
    EXPECT_FALSE(store().getBool("TUTORIAL_CUSTOMER_LIST", true));
    session().tap(bf::Vec2(0, 148 - 568));  // 閉じる
    frames(10);
    ASSERT_TRUE(nodesOfType("CustomerListLayer").empty());
    openAlbum();
    EXPECT_EQ(tutorialOverlay(), nullptr) << "the second opening explains nothing";
}

// With BF_SCREENSHOT_DIR set, a picture of every tutorial step at 4:3 and at
// 19.5:9 (tutorial_<step>_4x3.png, tutorial_<step>_19_5x9.png).
TEST_F(TutorialTest, ScreenshotsForReview) {
    shotsDir_ = std::getenv("BF_SCREENSHOT_DIR");
    if (!shotsDir_) GTEST_SKIP() << "set BF_SCREENSHOT_DIR to write the pictures";
    const struct {
        int height;
        const char* suffix;
    } sizes[] = {{853, "_4x3"}, {1386, "_19_5x9"}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.suffix);
        freshInstall();
        windowHeight_ = size.height;
        suffix_ = size.suffix;
        launch(true);
        playUntil(TUTORIAL_FINISHED);
        EXPECT_EQ(storedState(), TUTORIAL_FINISHED);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
