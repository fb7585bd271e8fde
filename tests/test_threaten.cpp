// test_threaten.cpp - the collection dialog through the real town: its
// amounts after each threat, the lesson's rules, collecting, a failed threat,
// the pulse wave and taps that must not count.
#include <string>

#include "engine/scene/sprite_frame.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "state/Common.h"
#include "town_fixture.h"
#include "ui/PulseWave.h"

namespace {
constexpr int kTimid = 0;  // rate 2.1, loanBase 110,000
}  // namespace

// Loan 100,000 at rate 2.1 in the threat lesson (no threat fails there).
TEST_F(TownTest, AmountsRiseWithEachThreatAndCollectPaysTheCollectAmount) {
    prepareTown({{0, 999, 100000, kTimid}}, 500000, TUTORIAL_THREATEN_1);
    enterTown();
    tapWalker(walkerOfSlot(0));
    frames(1);
    ASSERT_NE(dialog(), nullptr) << "the last debtor of the lesson refuses";
    reachChoice();
    ThreatenEvent* d = dialog();

    struct Step {
        const char* raise;
        const char* collect;
    };
    const Step steps[] = {
        {"￥210,000に増加", "￥170,000GET"},
        {"￥450,000に増加", "￥210,000GET"},
        {"￥930,000に増加", "￥450,000GET"},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d->GetThreatenLabel()->getString(), steps[i].raise) << "after " << i << " threats";
        EXPECT_EQ(d->GetCollectLabel()->getString(), steps[i].collect) << "after " << i << " threats";
        // Collecting waits until the second successful threat.
        EXPECT_EQ(d->GetCollectItem()->isEnabled(), i == 2);
        EXPECT_EQ(d->GetThreatenItem()->isEnabled(), i < 2);
        EXPECT_EQ(d->GetPulseWave()->GetMode(), i);
        if (i < 2) threaten();
    }
    EXPECT_EQ(d->GetThreatCount(), 3);

    const long long before = money();
    collect();
    run("tap 0 " + std::to_string(-340));  // back to the city
    frames(2);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(walkers().empty());
    EXPECT_EQ(slotType(0), DebtorData::kEmptySlotType);
    frames(70);
    EXPECT_EQ(money(), before + 450000);
    EXPECT_EQ(loans(), 0);
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetTotalReturnMoney(), 450000);
}

TEST_F(TownTest, TapsDuringTheLettersAndTheExcuseDoNothing) {
    prepareTown({{0, 999, 100000, kTimid}}, 500000, TUTORIAL_THREATEN_1);
    enterTown();
    tapWalker(walkerOfSlot(0));
    frames(1);
    ThreatenEvent* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetPhase(), ThreatenEvent::PHASE_INTRO);
    run("tap 0 0");
    EXPECT_EQ(d->GetPhase(), ThreatenEvent::PHASE_INTRO);
    EXPECT_EQ(d->GetTextWindow(), nullptr) << "the dialog is not built during the letters";
    // No tap is asked for while the letters come in; once they are in, the
    // banner shows the text window's blinking next mark, inside the banner.
    ASSERT_NE(d->GetTapMark(), nullptr);
    EXPECT_FALSE(d->GetTapMark()->isVisible());
    frames(90);
    ASSERT_EQ(d->GetPhase(), ThreatenEvent::PHASE_WAIT_TAP);
    bf::Sprite* mark = d->GetTapMark();
    ASSERT_NE(mark, nullptr);
    int shown = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        shown += mark->isVisible() ? 1 : 0;
    }
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 60) << "the mark blinks";
    const bf::Vec2 at = session().centreOf(mark);
    const float half = bf::Director::shared().getVisibleSize().width * 0.5f;
    EXPECT_LT(std::abs(at.y), 70.0f - 16.0f) << "on the 140-point banner";
    EXPECT_LT(at.x + 20.0f, half) << "on screen";
    run("tap 0 0");
    ASSERT_EQ(d->GetPhase(), ThreatenEvent::PHASE_DIALOG);
    // A tap while the excuse types only completes the text: no threat is made.
    run("tap -155 -340");  // where the threaten button will be
    frames(1);
    EXPECT_LE(d->GetThreatCount(), 1);
    EXPECT_NE(d->GetPhase(), ThreatenEvent::PHASE_SUCCESS);
    EXPECT_EQ(d->GetPulseWave()->GetMode(), WAVE_MODE_CALM);
    EXPECT_FALSE(d->finished);
}

// After the tutorial: find a refusing debtor among many (30 % refuse), then
// collect at once: loan x 1.7, as a willing debtor pays.
TEST_F(TownTest, CollectRightAwayPaysLoanTimesOnePointSeven) {
    std::vector<Loan> ledger;
    for (int slot = 0; slot < 40; ++slot) ledger.push_back({slot, 999, 100000, kTimid});
    prepareTown(ledger, 5000000);
    enterTown();
    const int slot = tapUntilRefusal();
    ASSERT_GE(slot, 0) << "nobody refused";
    frames(80);  // the repayments of the willing ones land
    const long long before = money();
    const long long loansBefore = loans();
    reachChoice();
    EXPECT_TRUE(dialog()->GetCollectItem()->isEnabled());
    EXPECT_EQ(dialog()->GetCollectLabel()->getString(), "￥170,000GET");
    collect();
    EXPECT_EQ(money(), before) << "nothing is paid before the way back";
    run("tap 0 -340");
    closeAdCard();
    frames(70);
    EXPECT_EQ(money(), before + 170000);
    EXPECT_EQ(loans(), loansBefore - 1);
    EXPECT_EQ(slotType(slot), DebtorData::kEmptySlotType);
}

// Threaten until the debtor flees: the slot is freed and nothing is paid.
TEST_F(TownTest, FailedThreatLosesTheDebtorAndTheLoan) {
    std::vector<Loan> ledger;
    for (int slot = 0; slot < 40; ++slot) ledger.push_back({slot, 999, 100000, kTimid});
    prepareTown(ledger, 5000000);
    enterTown();
    const int slot = tapUntilRefusal();
    ASSERT_GE(slot, 0) << "nobody refused";
    frames(80);
    const long long before = money();
    const long long loansBefore = loans();
    const long long returned = Singleton<SaveData>::GetInstance()->GetTotalReturnMoney();
    reachChoice();
    int threats = 0;
    while (dialog() && threats < 60) {
        threaten();
        ++threats;
    }
    ASSERT_EQ(dialog(), nullptr) << "the debtor never fled";
    EXPECT_EQ(slotType(slot), DebtorData::kEmptySlotType);
    EXPECT_EQ(walkerOfSlot(slot), nullptr);
    frames(70);
    EXPECT_EQ(money(), before);
    EXPECT_EQ(loans(), loansBefore - 1);
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetTotalReturnMoney(), returned);
}

TEST_F(TownTest, ThreatOddsAndRates) {
    prepareTown({{0, 999, 100000, kTimid}}, 500000, TUTORIAL_THREATEN_1);
    enterTown();
    tapWalker(walkerOfSlot(0));
    frames(1);
    ThreatenEvent* d = dialog();
    ASSERT_NE(d, nullptr);
    // Count 0 (before the choice): both rates are r itself.
    EXPECT_FLOAT_EQ(d->calcUpRate(2.1f), 2.1f);
    EXPECT_FLOAT_EQ(d->calcReturnRate(2.1f), 2.1f);
    reachChoice();
    EXPECT_FLOAT_EQ(d->calcUpRate(2.1f), 2.1f);
    EXPECT_FLOAT_EQ(d->calcReturnRate(2.1f), 1.7f);
}

TEST(PulseWaveTest, CalmSweepTakes128FramesWithOneBeatAfter44) {
    PulseWave* wave = PulseWave::create();
    ASSERT_NE(wave, nullptr);
    wave->retain();
    int beatFrame = -1;
    for (int frame = 1; frame <= 128; ++frame) {
        wave->update(1.0f / 60);
        if (beatFrame < 0 && wave->GetRiseSpeed() != 0) beatFrame = frame;
    }
    EXPECT_EQ(beatFrame, 44);
    EXPECT_FLOAT_EQ(wave->GetHead().x, -PulseWave::kHalfWidth) << "the sweep restarted";
    wave->SetMode(WAVE_MODE_PANIC);
    EXPECT_FLOAT_EQ(wave->GetSpeed(), 20.75f);
    EXPECT_EQ(wave->GetShownDotCount(), 0);
    wave->update(1.0f / 60);
    // A 20.75-point step leaves trunc(20.75 * 0.5 + 1) = 11 dots.
    EXPECT_EQ(wave->GetShownDotCount(), 11);
    wave->SetMode(WAVE_MODE(7));  // out of range: only the reset
    EXPECT_EQ(wave->GetMode(), WAVE_MODE_PANIC);
    EXPECT_EQ(wave->GetShownDotCount(), 0);
    // Never shown, it is never cleaned up by the scene graph: its update
    // would keep it alive and running in the tests after this one.
    wave->cleanup();
    wave->release();
}
