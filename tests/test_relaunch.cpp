// test_relaunch.cpp - `restart` and `restart hard` start the game as a new
// process would: what the game counts in memory (the full-screen ad points,
// the PC taps, the office/town switches, the loan screens and collections
// closed), the answers it waits for from the platform (a LINE post paid on
// the return) and what the stand-in views rotate (the banner's hints) start
// afresh; the store stays. And input sent while the game is in the
// background does not reach it.
#include <string>

#include "album/CustomerListLayer.h"
#include "engine/core/clock.h"
#include "lending/LoanSelect.h"
#include "lending/ThreatenEvent.h"
#include "lending/TownScene.h"
#include "office_fixture.h"
#include "platform/AdUtils.h"
#include "platform/PlatformSettings.h"
#include "platform/ShareUtils.h"
#include "town_fixture.h"

namespace {

int CountOf(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

// Everything the game keeps in memory outside its models and scenes, as one
// text to compare with a new process's.
std::string InMemoryState() {
    auto number = [](long long v) { return std::to_string(v); };
    std::string s;
    s += "pc taps " + number(OfficeScene::_pcTapCountInterstitial) + "/" + number(OfficeScene::_cntPcTapTotal);
    s += "; burst " + number(OfficeScene::_continue) + "/" + number(OfficeScene::_continueCnt);
    s += "; switches " + number(UILayer::GetSceneChangeCount());
    s += "; loan screens closed " + number(LoanSelect::GetCloseCount());
    s += "; collections " + number(ThreatenEvent::GetFinishCount());
    s += "; share flag " + number(TownScene::ShareFlag) + "; review check " + number(CustomerListLayer::_checkReview);
    const bool answersAwaited[] = {
        ShareUtils::ms_selectServiceTypeCallback != nullptr,
        ShareUtils::ms_successPostCallback != nullptr,
        ShareUtils::ms_failPostCallback != nullptr,
        ShareUtils::ms_cancelPostCallback != nullptr,
        ShareUtils::_lineCallback != nullptr,
        ShareUtils::ms_alertCallback != nullptr,
        AdUtils::_movieAdFinishCallback != nullptr,
    };
    s += "; answers awaited";
    for (bool awaited : answersAwaited) s += awaited ? " 1" : " 0";
    s += "; platform " + PlatformStateJson();
    return s;
}

const char* const kRestarts[] = {"restart", "restart hard"};

}  // namespace

class RelaunchOfficeTest : public OfficeTest {
protected:
    std::string calls() {
        run("dump calls");
        return lastDump();
    }
    // Brings visitors in until a loan screen has been closed (customers are
    // sent home, yakuza paid off).
    void closeOneLoanScreen() {
        const int before = LoanSelect::GetCloseCount();
        for (int i = 0; i < 40 && LoanSelect::GetCloseCount() == before; ++i) {
            ASSERT_GT(tapUntilKnock(), 0);
            wait(2.1f);
            if (!nodesOfType("LoanSelect").empty()) {
                wait(6.0f);
                run("tap 150 -340");  // send home
                wait(0.5f);
            } else {
                wait(1.0f);
            }
            run(kTapClose);
            frames(2);
            while (bf::EventDispatcher::shared().isHoldingTouches()) frames(1);
        }
        ASSERT_GT(LoanSelect::GetCloseCount(), before) << "no customer in 40 visitors";
    }
    // To the town and back with the HUD's buttons.
    void toTownAndBack() {
        const int switches = UILayer::GetSceneChangeCount();
        for (const bool toTown : {true, false}) {
            UILayer* shown = UILayer::_mine;
            ASSERT_NE(shown, nullptr);
            if (toTown)
                shown->GoTownPushCallback(nullptr);
            else
                shown->BackOfficePushCallback(nullptr);
            wait(1.5f);
        }
        ASSERT_NE(office(), nullptr) << tree();
        ASSERT_EQ(UILayer::GetSceneChangeCount(), switches + 2);
    }
};

// A game played for a while (a loan screen closed, PC taps up to one before
// the ad point, to the town and back, a LINE post waiting for the return),
// then relaunched: in memory it is the new process it was at its first
// launch, and it behaves as one.
TEST_F(RelaunchOfficeTest, ARelaunchStartsAsTheFirstLaunchDid) {
    for (const char* how : kRestarts) {
        SCOPED_TRACE(how);
        TearDown();
        SetUp();
        enterOffice();
        const std::string fresh = InMemoryState();

        closeOneLoanScreen();
        if (HasFatalFailure()) return;
        toTownAndBack();
        if (HasFatalFailure()) return;
        OfficeScene::_pcTapCountInterstitial = OfficeScene::kPcTapAdInterval - 1;
        Singleton<SaveData>::GetInstance()->SetSNSPulicityTime(int(bf::clock::now() - 3600));
        hud()->GoPublicityListPushCallback(nullptr);
        run("choose line");
        run("post success");  // LINE reports nothing: paid on the return
        frames(2);
        ASSERT_NE(ShareUtils::_lineCallback, nullptr);
        ASSERT_NE(InMemoryState(), fresh);

        run(how);
        passSplash();
        showOffice();
        EXPECT_EQ(InMemoryState(), fresh);

        // The next PC tap is a new process's first: no ad point.
        const std::string pcSpot =
            std::string("{\"name\":\"show\",\"args\":[\"") + PlatformSettings::kImobileSpotIds[1] + "\"]}";
        const int adsBefore = CountOf(calls(), pcSpot);
        run(kTapPc);
        EXPECT_EQ(CountOf(calls(), pcSpot), adsBefore);
        EXPECT_EQ(OfficeScene::_pcTapCountInterstitial, 1);
        // The return to the game pays no post of the old process.
        const int paidBefore = CountOf(calls(), "宣伝完了！");
        run("background");
        run("foreground");
        frames(2);
        EXPECT_EQ(CountOf(calls(), "宣伝完了！"), paidBefore);
        EXPECT_EQ(UILayer::TakeAdvertisedVisitors(), 0);
        EXPECT_FALSE(office()->IsBurstPending());
    }
}

// Without the relaunch the same return does pay the post: what the test
// above sees is the relaunch's doing.
TEST_F(RelaunchOfficeTest, WithoutARelaunchTheReturnPaysTheLinePost) {
    enterOffice();
    Singleton<SaveData>::GetInstance()->SetSNSPulicityTime(int(bf::clock::now() - 3600));
    hud()->GoPublicityListPushCallback(nullptr);
    run("choose line");
    run("post success");
    frames(2);
    const int paidBefore = CountOf(calls(), "宣伝完了！");
    run("background");
    run("foreground");
    frames(2);
    EXPECT_EQ(CountOf(calls(), "宣伝完了！"), paidBefore + 1);
}

// In the background a tap on the PC sends no mail and changes nothing in the
// store; back in the foreground the same tap does.
TEST_F(RelaunchOfficeTest, TapsInTheBackgroundDoNotReachTheGame) {
    enterOffice();
    wait(1.0f);
    run(kTapPc);
    const int mails = store().getInt("KEY_TOTAL_MAIL");
    ASSERT_EQ(mails, 1);
    const int taps = office()->GetTapCount();
    run("background");
    run(kTapPc);
    run("key back");
    EXPECT_EQ(store().getInt("KEY_TOTAL_MAIL"), mails);
    EXPECT_EQ(office()->GetTapCount(), taps);
    EXPECT_FALSE(DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::QuitConfirm));
    run("foreground");
    run(kTapPc);
    EXPECT_EQ(store().getInt("KEY_TOTAL_MAIL"), mails + 1);
    EXPECT_EQ(office()->GetTapCount(), taps + 1);
}

class RelaunchTownTest : public TownTest {};

// The collections counted towards the town's ad point start again at zero.
TEST_F(RelaunchTownTest, ARelaunchCountsCollectionsFromZero) {
    for (const char* how : kRestarts) {
        SCOPED_TRACE(how);
        TearDown();
        SetUp();
        std::vector<Loan> ledger;
        for (int slot = 0; slot < 20; ++slot) ledger.push_back({slot, 999, 100000, 0});
        prepareTown(ledger, 5000000);
        enterTown();
        ASSERT_EQ(ThreatenEvent::GetFinishCount(), 0);
        ASSERT_GE(tapUntilRefusal(), 0) << "nobody refused";
        reachChoice();
        if (HasFatalFailure()) return;
        collect();
        run("tap 0 -340");  // back to the city
        frames(2);
        ASSERT_EQ(ThreatenEvent::GetFinishCount(), 1);
        run(how);
        passSplash();
        EXPECT_EQ(ThreatenEvent::GetFinishCount(), 0);
        EXPECT_EQ(LoanSelect::GetCloseCount(), 0);
        EXPECT_FALSE(TownScene::ShareFlag);
    }
}
