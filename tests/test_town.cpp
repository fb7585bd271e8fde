// test_town.cpp - the town and its walking debtors, driven through the real
// game: one walker per ledger slot, the filling repayment clock, paying at a
// tap, the due-now boost, the town lesson's refusing last debtor, and the
// same walkers after a relaunch.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "engine/core/clock.h"
#include "engine/render/renderer.h"
#include "engine/scene/effects.h"
#include "engine/scene/sprite.h"
#include "engine/store/store.h"
#include "state/MapData.h"
#include "town_fixture.h"

namespace {
// Type 0 (timid salaryman): area 0, return time 240 s, rate 2.1.
constexpr int kTimid = 0;
// Type 2 (otaku): area 0, return time 240 s.
constexpr int kGeek = 2;
}  // namespace

TEST_F(TownTest, ShowsOneWalkerPerOccupiedSlotInsideTheStartArea) {
    std::vector<Loan> ledger;
    for (int slot = 0; slot < DebtorData::kBorrowdSlotCount; ++slot) ledger.push_back({slot, 10, 100000, slot % 29});
    prepareTown(ledger);
    enterTown();
    auto all = walkers();
    ASSERT_EQ(all.size(), size_t(DebtorData::kBorrowdSlotCount));
    for (int i = 0; i < DebtorData::kBorrowdSlotCount; ++i) {
        EXPECT_EQ(all[i]->GetSlot(), i);
        EXPECT_EQ(all[i]->GetCustomerType(), i % 29);
        EXPECT_NE(all[i]->getChildByTag(i), nullptr) << "the clock carries the slot as its tag";
    }
    // The walkers are placed within the central 448 x 568 area before they walk;
    // a fresh town, checked before its first frame, shows where they start.
    TownScene* fresh = TownScene::create();
    ASSERT_NE(fresh, nullptr);
    int count = 0;
    for (bf::Node* n : fresh->getChildren()) {
        auto* h = dynamic_cast<TownHuman*>(n);
        if (!h) continue;
        ++count;
        EXPECT_GE(h->getPositionX(), -224);
        EXPECT_LE(h->getPositionX(), 223);
        EXPECT_GE(h->getPositionY(), -284);
        EXPECT_LE(h->getPositionY(), 283);
    }
    EXPECT_EQ(count, DebtorData::kBorrowdSlotCount);
    // Never shown, it is never cleaned up by the scene graph: its schedules
    // and actions would keep it and its walkers alive after the test.
    fresh->cleanup();
}

TEST_F(TownTest, EmptyLedgerShowsBackgroundAndHudOnly) {
    prepareTown({});
    enterTown();
    EXPECT_TRUE(walkers().empty());
    EXPECT_NE(hud(), nullptr);
    EXPECT_NE(tree().find("akihabara_bg.png"), std::string::npos);
}

TEST_F(TownTest, ClockIsHalfFullAtHalfTheReturnTimeAndFullAtTheEnd) {
    prepareTown({{3, 120, 100000, kTimid}});
    enterTown();
    run("clock " + std::to_string(kNow));  // the splash has moved the clock on
    frames(1);
    TownHuman* h = walkerOfSlot(3);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetRepayment(), 170000);
    EXPECT_FLOAT_EQ(h->GetReturnTime(), 240.0f);
    EXPECT_NEAR(h->GetClockPercent(), 50.0f, 0.5f);
    EXPECT_FALSE(h->isDue());
    run("clock +119");
    frames(1);
    EXPECT_FALSE(h->isDue());
    run("clock +2");
    frames(1);
    EXPECT_TRUE(h->isDue());
    EXPECT_NE(tree().find("money.png"), std::string::npos);
}

TEST_F(TownTest, TapBeforeTheClockIsFullDoesNothing) {
    prepareTown({{0, 10, 100000, kTimid}});
    enterTown();
    TownHuman* h = walkerOfSlot(0);
    ASSERT_NE(h, nullptr);
    frames(30);
    EXPECT_TRUE(h->isWalking());
    tapWalker(h);
    frames(2);
    ASSERT_EQ(walkers().size(), 1u);
    EXPECT_GT(h->getNumberOfRunningActions(), 0u) << "still walking";
    EXPECT_EQ(slotType(0), kTimid);
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(TownTest, DueDebtorPaysLoanTimesOnePointSevenStoredAtOnceCountedInOverOneSecond) {
    // 100,000 in money and one loan: nobody refuses.
    prepareTown({{5, 300, 100000, kTimid}}, 100000);
    enterTown();
    TownHuman* h = walkerOfSlot(5);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->isDue());
    tapWalker(h);
    EXPECT_TRUE(walkers().empty());
    EXPECT_EQ(slotType(5), DebtorData::kEmptySlotType);
    EXPECT_GT(hud()->GetReturnMoney(), 0) << "the repayment is counting up";
    EXPECT_EQ(hud()->GetFunds(), 270000);
    EXPECT_NE(tree().find("¥ 170,000"), std::string::npos);
    // The store holds the whole repayment, the freed slot and the count at
    // once; only the counter climbs.
    EXPECT_EQ(money(), 270000);
    EXPECT_EQ(loans(), 0);
    EXPECT_EQ(bf::Store::shared().getInt("KEY_BORROWD_TYPE5", 0), DebtorData::kEmptySlotType);
    frames(30);
    EXPECT_GT(hud()->GetMoney(), 100000);
    EXPECT_LT(hud()->GetMoney(), 270000);
    EXPECT_EQ(money(), 270000);
    frames(40);
    EXPECT_EQ(hud()->GetMoney(), 270000);
    EXPECT_EQ(money(), 270000);
    EXPECT_EQ(loans(), 0);
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetTotalReturnMoney(), 170000);
    EXPECT_EQ(Singleton<DebtorData>::GetInstance()->personalData[kTimid].returnNum, 1);
    // The coins of the burst stay above the screen until the town goes.
    int coins = 0;
    for (bf::Node* n : town()->getChildren()) {
        auto* s = dynamic_cast<bf::Sprite*>(n);
        if (s && s->getImageName().rfind("money_0", 0) == 0) ++coins;
    }
    EXPECT_EQ(coins, TownHuman::kCoinCount);
}

// A repayment is the loan times 1.7 rounded up to the next 10,000: loans
// whose 1.7 times is not a multiple of 10,000, some of them nearer the
// multiple below.
TEST_F(TownTest, RepaymentIsTheLoanTimesOnePointSevenRoundedUpToTenThousand) {
    struct Row {
        int money, type, repayment;
    };
    const Row rows[] = {
        {120000, kTimid, 210000},  // 204,000
        {130000, kTimid, 230000},  // 221,000
        {90000, kGeek, 160000},    // 153,000
        {110000, kGeek, 190000},   // 187,000
        {630000, 1, 1080000},      // 1,071,000
        {1250000, 8, 2130000},     // 2,125,000
        {100000, kTimid, 170000},  // exactly 170,000
    };
    std::vector<Loan> ledger;
    for (int slot = 0; slot < int(std::size(rows)); ++slot)
        ledger.push_back({slot, 1, rows[slot].money, rows[slot].type});
    prepareTown(ledger);
    enterTown();
    for (int slot = 0; slot < int(std::size(rows)); ++slot) {
        TownHuman* h = walkerOfSlot(slot);
        ASSERT_NE(h, nullptr) << "slot " << slot;
        EXPECT_EQ(h->GetRepayment(), rows[slot].repayment) << "a loan of " << rows[slot].money;
    }
}

TEST_F(TownTest, CollectingALoanWhoseRepaymentRoundsUpStoresTheRoundedUpAmount) {
    prepareTown({{2, 300, 120000, kTimid}}, 100000);
    enterTown();
    TownHuman* h = walkerOfSlot(2);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->isDue());
    tapWalker(h);
    EXPECT_EQ(money(), 100000 + 210000) << "120,000 x 1.7 = 204,000, rounded up";
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetTotalReturnMoney(), 210000);
}

TEST_F(TownTest, BoostMakesEveryClockFullOnTheNextFrame) {
    prepareTown({{0, 1, 100000, kTimid}, {1, 1, 90000, kGeek}, {7, 1, 60000, 14}});
    enterTown();
    for (TownHuman* h : walkers()) EXPECT_FALSE(h->isDue());
    Singleton<DebtorData>::GetInstance()->SharedAfterBorrowdData();
    TownScene::ShareFlag = true;
    frames(1);
    for (TownHuman* h : walkers()) EXPECT_TRUE(h->isDue()) << "slot " << h->GetSlot();
    frames(2);
    EXPECT_FALSE(TownScene::ShareFlag) << "the handshake lowers the flag after two frames";
}

TEST_F(TownTest, TownLessonMakesLoansDueAndTheLastDebtorRefuses) {
    prepareTown({{0, 1, 100000, kTimid}, {1, 1, 90000, kGeek}}, 500000, TUTORIAL_TOWN);
    enterTown();
    for (TownHuman* h : walkers()) EXPECT_FALSE(h->isDue());
    wait(3.2f);
    for (TownHuman* h : walkers()) EXPECT_TRUE(h->isDue());
    // The secretary's two lines come before any walker can be tapped.
    readTutorialLines();
    // First debtor pays, the last one always refuses.
    tapWalker(walkerOfSlot(0));
    frames(10);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(slotType(0), DebtorData::kEmptySlotType);
    tapWalker(walkerOfSlot(1));
    frames(1);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->GetLoanMoney(), 90000);
    EXPECT_EQ(slotType(1), kGeek) << "the slot stays taken while the dialog is open";
}

TEST_F(TownTest, CalmPlayerIsNeverRefused) {
    // At most 100,000 yen and 3 loans: every due debtor pays without a dialog.
    prepareTown({{0, 999, 10000, kTimid}, {1, 999, 10000, kGeek}, {2, 999, 10000, 14}}, 50000);
    enterTown();
    for (int slot = 0; slot < 3; ++slot) {
        tapWalker(walkerOfSlot(slot));
        frames(2);
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_EQ(slotType(slot), DebtorData::kEmptySlotType);
    }
}

TEST_F(TownTest, RestartRebuildsTheSameWalkers) {
    prepareTown({{0, 100, 100000, kTimid}, {4, 200, 90000, kGeek}, {9, 30, 60000, 14}});
    enterTown();
    auto describe = [this] {
        std::vector<std::string> out;
        for (TownHuman* h : walkers()) {
            out.push_back(std::to_string(h->GetSlot()) + ":" + std::to_string(h->GetCustomerType()) + ":" +
                          std::to_string(h->GetRepayment()) + ":" + std::to_string(h->GetLoanTime()));
        }
        return out;
    };
    const auto before = describe();
    ASSERT_EQ(before.size(), 3u);
    run("restart");
    passSplash();
    showTown();
    EXPECT_EQ(describe(), before);
}

// Thirty debtors, every third one due: the nearest (lowest on the screen) is
// drawn over the ones behind it, every due debtor and only those stands on a
// gold mark, and the walkers still go only where they always went.
TEST_F(TownTest, CrowdIsDrawnNearestInFrontAndDueDebtorsAreMarked) {
    auto dueMarks = [this] {
        int marks = 0;
        for (bf::Node* n : town()->getChildren()) {
            auto* s = dynamic_cast<bf::Sprite*>(n);
            if (s && s->getTexture() && s->getTexture()->path().find("due_mark.png") != std::string::npos) ++marks;
        }
        return marks;
    };
    std::vector<Loan> ledger;
    for (int slot = 0; slot < 30; ++slot) ledger.push_back({slot, slot % 3 == 0 ? 100000 : 0, 100000, slot % 29});
    prepareTown(ledger);
    enterTown();
    for (int second = 0; second < 12; ++second) {
        wait(1.0f);
        std::vector<TownHuman*> all = walkers();
        ASSERT_EQ(all.size(), 30u);
        std::sort(all.begin(), all.end(), [](TownHuman* a, TownHuman* b) {
            return a->GetSprite()->getLocalZOrder() < b->GetSprite()->getLocalZOrder();
        });
        for (size_t i = 1; i < all.size(); ++i)
            EXPECT_GE(all[i - 1]->getPositionY(), all[i]->getPositionY()) << "drawn after a walker nearer the viewer";
        int due = 0;
        for (TownHuman* h : all) {
            due += h->isDue();
            EXPECT_GE(h->getPositionX(), -272);
            EXPECT_LE(h->getPositionX(), 271);
            EXPECT_GE(h->getPositionY(), -284);
            EXPECT_LE(h->getPositionY(), 283);
        }
        EXPECT_EQ(due, 10);
        EXPECT_EQ(dueMarks(), due);
    }
    // Collecting one takes its mark away.
    TownHuman* first = walkerOfSlot(0);
    ASSERT_NE(first, nullptr);
    tapWalker(first);
    frames(2);
    EXPECT_EQ(dueMarks(), 9);
}

// Pictures of the town and the collection dialog for review; runs only when
// BF_SCREENSHOT_DIR names a folder.
TEST_F(TownTest, ScreenshotsForReview) {
    const char* dir = std::getenv("BF_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set BF_SCREENSHOT_DIR to write the pictures";
    std::vector<Loan> ledger;
    for (int slot = 0; slot < 12; ++slot) ledger.push_back({slot, slot * 20, 100000, slot % 3 == 0 ? 0 : 14 + slot});
    prepareTown(ledger, 800000, TUTORIAL_THREATEN_1);
    enterTown(true);
    wait(1.5f);
    std::string error;
    EXPECT_TRUE(session().screenshot(std::string(dir) + "/town.png", &error)) << error;
    // The lesson: the others pay, the last one refuses.
    Singleton<DebtorData>::GetInstance()->SharedAfterBorrowdData();
    TownScene::ShareFlag = true;
    frames(2);
    for (int i = 0; i < 12 && !dialog(); ++i) {
        tapWalker(walkers()[0]);
        frames(1);
    }
    ASSERT_NE(dialog(), nullptr);
    frames(40);
    EXPECT_TRUE(session().screenshot(std::string(dir) + "/threaten_intro.png", &error)) << error;
    reachChoice();
    threaten();
    frames(60);
    EXPECT_TRUE(session().screenshot(std::string(dir) + "/threaten_choice.png", &error)) << error;
    threaten();
    collect();
    EXPECT_TRUE(session().screenshot(std::string(dir) + "/collected.png", &error)) << error;
}

// Each district's street with a crowd of thirty, every third one due, at
// 640 x 1136, 4:3 and 19.5:9 (town_crowd_<district>_<size>.png), for review;
// runs only when BF_SCREENSHOT_DIR names a folder.
TEST_F(TownTest, ScreenshotsOfCrowdsForReview) {
    const char* dir = std::getenv("BF_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set BF_SCREENSHOT_DIR to write the pictures";
    forEachReviewSize([&](const std::string& suffix) {
        for (int area = 0; area < 6; ++area) {
            if (area > 0) {
                TearDown();
                SetUp();
            }
            std::vector<Loan> ledger;
            for (int slot = 0; slot < 30; ++slot)
                ledger.push_back({slot, slot % 3 == 0 ? 100000 : slot * 6, 100000, (slot * 7 + area) % 29});
            prepareTown(ledger, 1000000, 10, area);
            enterTown(true, uint32_t(area + 1));
            wait(2.0f);
            run(std::string("screenshot ") + dir + "/town_crowd_" + TownScene::BackgroundKey(area) + "_" + suffix +
                ".png");
        }
    });
}
