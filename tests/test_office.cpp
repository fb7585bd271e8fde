// The office played through its screen: PC taps, the knock and the visitor
// after the drawn number of taps, loans granted and refused through the loan
// offer, the yakuza's tribute, the tutorial restarts, the back key, the
// advertising burst, and what the store holds after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "lending/LoanSelect.h"
#include "office_fixture.h"
#include "state/DebtorData.h"
#include "state/SaveData.h"
#include "ui/Secretary.h"
#include "ui/TextWindow.h"

using namespace bf;

namespace {
// Button positions of the loan offer once its buttons have risen.
const char* kTapLend = "tap -150 -340";
const char* kTapSendHome = "tap 150 -340";
}  // namespace

// The helpers below look visitors up in the node tree on each call, because visitor nodes come and
// go. The void helpers end on fatal assertions, and those leave only the helper itself, so a test
// must check HasFatalFailure() before it goes on with a visitor that may not be there.
class OfficePlayTest : public OfficeTest {
protected:
    // Null as soon as the loan offer has left the tree. A pointer taken here must not be used
    // after the tap that closes the visit.
    bf::Node* loanSelect() {
        auto n = nodesOfType("LoanSelect");
        return n.empty() ? nullptr : n[0];
    }
    Gang* gang() {
        auto n = nodesOfType("Gang");
        return n.empty() ? nullptr : static_cast<Gang*>(n[0]);
    }
    // The name is searched for together with its quotes, so a longer file name that merely
    // contains it does not match.
    bool showsImage(const std::string& image) { return tree().find("\"" + image + "\"") != std::string::npos; }

    // Taps until the next visitor has come in (2.1 s after the knock).
    void nextVisitor() {
        ASSERT_GT(tapUntilKnock(), 0);
        // The target test below finds nobody in at 1.85 s and somebody at 2.0 s; 2.1 s leaves a
        // little slack.
        wait(2.1f);
        ASSERT_TRUE(loanSelect() || gang()) << "no visitor 2.1 s after the knock";
    }
    // Brings in visitors until a customer is in the office; yakuza are paid off.
    void nextCustomer() {
        // The bound keeps a broken draw from looping forever. At one yakuza in twenty visitors,
        // forty of them in a row practically cannot happen.
        for (int i = 0; i < 40; ++i) {
            nextVisitor();
            // After nextVisitor() without a failure one of the two is in, so with no loan offer
            // the rest of the round deals with yakuza.
            if (HasFatalFailure() || loanSelect()) return;
            wait(1.0f);
            run(kTapClose);
            frames(2);
        }
        FAIL() << "no customer in 40 visitors";
    }
    // Brings in visitors until yakuza come; customers are sent home.
    void nextGang() {
        // Yakuza are the rare case, so the bound is higher than in nextCustomer(). At one in
        // twenty, 200 customers in a row would turn up in about 0.004% of runs.
        for (int i = 0; i < 200; ++i) {
            nextVisitor();
            if (HasFatalFailure() || gang()) return;
            // kTapSendHome is a fixed position that is right only once the buttons have risen,
            // hence the long wait before it.
            wait(6.0f);
            run(kTapSendHome);
            wait(0.5f);
            run(kTapClose);
            frames(2);
        }
        FAIL() << "no yakuza in 200 visitors";
    }
    // The amount the open customer asks for, read from the request line.
    long long requestedAmount() {
        // Takes the first text window holding the yen sign and reads the digits after it:
        // "￥120,000円" gives 120000. A window without the sign is passed over, and a sign with no
        // digit after it gives 0.
        auto windows = nodesOfType("TextWindow");
        for (Node* n : windows) {
            const std::string& text = static_cast<TextWindow*>(n)->text;
            const size_t yen = text.find("￥");
            if (yen == std::string::npos) continue;
            long long v = 0;
            // The sign takes several bytes in the string, so the start is moved by its whole size
            // and not by one. Commas are skipped; the first byte that is neither comma nor digit,
            // such as the start of 円, ends the number.
            for (size_t i = yen + std::string("￥").size(); i < text.size(); ++i) {
                if (text[i] == ',') continue;
                if (text[i] < '0' || text[i] > '9') break;
                v = v * 10 + (text[i] - '0');
            }
            return v;
        }
        // FAIL() cannot be used in a function that returns a value, so the failure is recorded and
        // 0 goes back to the caller.
        ADD_FAILURE() << "no request line";
        return 0;
    }
    int usedSlots() { return Singleton<DebtorData>::GetInstance()->GetBorrowdCount(); }
};

TEST_F(OfficePlayTest, EntryShowsTheOfficeHudAndAnEmptyPc) {
    enterOffice();
    EXPECT_EQ(office()->GetMode(), OfficeScene::MODE_IDLE);
    EXPECT_TRUE(showsImage("bg_office_0.png"));
    EXPECT_TRUE(showsText("1,000,000円"));
    EXPECT_TRUE(showsText("1,500,000円"));
    EXPECT_EQ(office()->GetPcLabel()->getString(), "");
    // The target is drawn from a half-open range: the minimum can come up, the maximum cannot.
    EXPECT_GE(office()->GetTapTarget(), OfficeScene::kMinTapTarget);
    EXPECT_LT(office()->GetTapTarget(), OfficeScene::kMaxTapTarget);
    EXPECT_TRUE(hud()->m_IsButtonEnable);
}

TEST_F(OfficePlayTest, PcTapsTypeLinesAndAnnounceAVisitorExactlyAtTheTarget) {
    enterOffice();
    const int target = office()->GetTapTarget();
    // Stops one tap short of the target, so each state before the knock is checked and the next
    // tap is the deciding one.
    for (int i = 1; i < target; ++i) {
        run(kTapPc);
        EXPECT_EQ(office()->GetTapCount(), i);
        EXPECT_FALSE(office()->GetPcLabel()->getString().empty());
        EXPECT_LT(office()->GetPcLabel()->getStringNumLines(), OfficeScene::kMaxPcLines);
        EXPECT_FALSE(showsImage("mail_send.png"));
    }
    // The mail number goes up by one with each tap that counts. Unlike the tap count, it is not
    // set back by the knock.
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetMailNum(), target - 1);
    // Every line is a customer's name and profile, on one line.
    for (const std::string& line : office()->GetPcLines()) EXPECT_EQ(line.find('\n'), std::string::npos);

    run(kTapPc);
    EXPECT_EQ(office()->GetTapCount(), 0);
    EXPECT_TRUE(showsImage("mail_send.png"));
    EXPECT_TRUE(office()->GetPcLines().empty());
    EXPECT_EQ(office()->GetPcLabel()->getString(), "");
    EXPECT_FALSE(hud()->m_IsButtonEnable);
    // Which visitor comes is drawn, so either knocking sound is right here.
    EXPECT_TRUE(showsText("コンッ") || showsText("ガンガンッ！")) << tree();
    EXPECT_GE(office()->GetTapTarget(), OfficeScene::kMinTapTarget);

    // Further taps do nothing while the visitor is announced.
    run(kTapPc);
    // The target tap brought the number from target - 1 to target; the tap just made must not add
    // to it.
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetMailNum(), target);

    // The two waits bracket the arrival: nobody in after 1.85 s, somebody in after 2.0 s.
    wait(1.85f);
    EXPECT_FALSE(loanSelect() || gang());
    wait(0.15f);
    EXPECT_TRUE(loanSelect() || gang());
    EXPECT_FALSE(showsImage("mail_send.png"));
    EXPECT_EQ(office()->GetMode(), loanSelect() ? OfficeScene::MODE_CUSTOMER : OfficeScene::MODE_GANG);
}

TEST_F(OfficePlayTest, AGrantWithFundsExactlyEqualToTheRequestMovesMoneyLoansTotalsAndALedgerSlot) {
    enterOffice();
    nextCustomer();
    if (HasFatalFailure()) return;
    const long long amount = requestedAmount();
    ASSERT_GT(amount, 0);
    EXPECT_EQ(amount % 10000, 0);
    // Funds equal to the request are the lowest that still allow the loan, and they leave exactly
    // 0. The next test takes one yen less and must be refused.
    hud()->MakeMoneyLabel(amount);
    // The running totals are noted before the loan, so the checks compare the change and do not
    // depend on where the totals start.
    const long long totalBefore = Singleton<SaveData>::GetInstance()->GetTotalLoanMoney();
    const int numBefore = Singleton<SaveData>::GetInstance()->GetTotalLoanNum();
    wait(6.0f);
    run(kTapLend);
    wait(3.0f);
    run(kTapClose);
    frames(2);
    const int64_t lentAt = clock::now();

    EXPECT_EQ(loanSelect(), nullptr);
    EXPECT_EQ(office()->GetMode(), OfficeScene::MODE_IDLE);
    EXPECT_EQ(money(), 0);
    EXPECT_EQ(loans(), 1);
    EXPECT_TRUE(showsText("0円"));
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetTotalLoanMoney(), totalBefore + amount);
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetTotalLoanNum(), numBefore + 1);
    const auto& slot = Singleton<DebtorData>::GetInstance()->borrowdPersons[0];
    EXPECT_EQ(slot.money, amount);
    EXPECT_GE(slot.type, 0);
    EXPECT_LT(slot.type, DebtorData::kDebtorTypeCount);
    // One second of slack allows for the clock ticking over between the loan's time stamp and the
    // reading of lentAt.
    EXPECT_LE(std::abs(int64_t(slot.time) - lentAt), 1);
    EXPECT_EQ(usedSlots(), 1);
    // The office works again (once the taps that closed the visit are over).
    EXPECT_TRUE(hud()->m_IsButtonEnable);
    wait(0.5f);
    run(kTapPc);
    EXPECT_EQ(office()->GetTapCount(), 1);

    // After a restart the store holds the loan (the models are new then).
    const int lentType = slot.type;
    // slot refers into the ledger model of the session that ends here, so its type was copied
    // first. It must not be read after this line.
    run("restart");
    passSplash();
    showOffice();
    EXPECT_EQ(money(), 0);
    EXPECT_EQ(loans(), 1);
    EXPECT_EQ(storedPair("KEY_LOAN_ABOVE", "KEY_LOAN_BELOW"), 1);
    // The raw keys show that the loan was written, the models below that it is read back. Checking
    // only one of them would miss a fault in the other half.
    EXPECT_EQ(store().getInt("KEY_BORROWD_MONEY0"), amount);
    EXPECT_EQ(store().getInt("KEY_BORROWD_TYPE0"), lentType);
    EXPECT_EQ(Singleton<DebtorData>::GetInstance()->borrowdPersons[0].money, amount);
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetTotalLoanMoney(), totalBefore + amount);
    EXPECT_TRUE(showsText("0円"));
}

TEST_F(OfficePlayTest, TooLittleMoneyGivesTheSecretarysAlertAndLendsNothing) {
    enterOffice();
    nextCustomer();
    if (HasFatalFailure()) return;
    const long long amount = requestedAmount();
    // One yen short of the request, the highest amount that must still be refused.
    hud()->MakeMoneyLabel(amount - 1);
    wait(6.0f);
    run(kTapLend);
    run("dump calls");
    EXPECT_NE(lastDump().find("「あの...お金がないので貸せませんよ」"), std::string::npos);
    // The alert is answered before the visit is closed, so the closing tap meets the office screen
    // and not an open dialog.
    run("answer ok");
    wait(1.0f);
    run(kTapClose);
    frames(2);
    EXPECT_EQ(loanSelect(), nullptr);
    EXPECT_EQ(money(), amount - 1);
    EXPECT_EQ(loans(), 0);
    EXPECT_EQ(usedSlots(), 0);
    EXPECT_EQ(office()->GetMode(), OfficeScene::MODE_IDLE);
}

TEST_F(OfficePlayTest, YakuzaComeOneTimeInTwentyAndTakeTheirTribute) {
    enterOffice();
    nextGang();
    if (HasFatalFailure()) return;
    Gang* g = gang();
    ASSERT_NE(g, nullptr);
    // Funds and tribute are read while the visitor is still in. After the closing tap g points to
    // a node that has left the tree.
    const long long funds = hud()->GetFunds();
    const int tribute = g->tribute;
    // The rate is drawn for each visit, so the tribute is only held between the amounts for 0.09
    // and 0.12 of the same funds, both ends included.
    EXPECT_GE(tribute, Gang::TributeFor(funds, 0.09f));
    EXPECT_LE(tribute, Gang::TributeFor(funds, 0.12f));
    wait(1.0f);
    run(kTapClose);
    frames(2);
    EXPECT_EQ(gang(), nullptr);
    EXPECT_EQ(money(), funds - tribute);
    EXPECT_EQ(office()->GetMode(), OfficeScene::MODE_IDLE);
}

TEST_F(OfficePlayTest, FiftyLoansOnlyRaiseTheLimitAlert) {
    enterOffice();
    // Only the loan count is raised; the test puts no debtors into the ledger.
    hud()->MakeLoanLabel(50);
    run(kTapPc);
    run("dump calls");
    EXPECT_NE(lastDump().find("もう貸せません！"), std::string::npos);
    // Both counters stay at 0, so the limit must be tested before a tap is counted or a mail is
    // typed.
    EXPECT_EQ(office()->GetTapCount(), 0);
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetMailNum(), 0);
}

TEST_F(OfficePlayTest, BackKeyAsksToQuitOnlyWhenIdle) {
    enterOffice();
    run("key back");
    EXPECT_TRUE(DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::QuitConfirm));
    // The first question has to be closed, or the last check would find it still open and fail for
    // the wrong reason.
    run("answer cancel");
    frames(2);
    tapUntilKnock();
    wait(2.1f);
    run("key back");
    EXPECT_FALSE(DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::QuitConfirm));
}

TEST_F(OfficePlayTest, AnUnfinishedTutorialRestartsItsLesson) {
    // Stored states 0, 5 and 7 go back to state 1, with funds set to 500,000 and no loans. States
    // 8 and 9 go back to 8 and keep the 2,000,000 passed to enterOffice().
    struct Case {
        int stored, after;
        long long money;
    } cases[] = {{0, 1, 500000}, {5, 1, 500000}, {7, 1, 500000}, {8, 8, 2000000}, {9, 8, 2000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        enterOffice(2000000, c.stored);
        EXPECT_EQ(store().getInt("KEY_TUTORIAL_STATE"), c.after);
        EXPECT_EQ(money(), c.money);
        if (c.after == 1) {
            EXPECT_EQ(loans(), 0);
        }
        // The session ends before its directory is removed, so it cannot use or rewrite the files
        // afterwards. The empty directory then keeps one case's store out of the next.
        session().shutdown();
        session_.reset();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
}

TEST_F(OfficePlayTest, TheTutorialsPcLessonAdvancesAtTheTwentiethTap) {
    enterOffice(500000, 1);
    // The secretary's three lines end with the PC in the spotlight.
    readTutorialLines();
    // One tap short of kTutorialTaps must leave the state at 1. Together with the tap after it
    // this pins the step to exactly the last tap.
    for (int i = 0; i < OfficeScene::kTutorialTaps - 1; ++i) run(kTapPc);
    EXPECT_EQ(store().getInt("KEY_TUTORIAL_STATE"), 1);
    run(kTapPc);
    EXPECT_EQ(store().getInt("KEY_TUTORIAL_STATE"), 2);
    frames(2);
    // No knock and no drawn visitor: the lesson's first scripted visitor is in at once.
    ASSERT_NE(loanSelect(), nullptr);
    EXPECT_EQ(office()->GetLoanSelect()->customerType, TutorialLayer::kScriptedVisitors[0]);
    EXPECT_FALSE(gang());
}

TEST_F(OfficePlayTest, AnAdvertisingBurstBringsVisitorsOneByOne) {
    enterOffice();
    // The burst is steered by two static fields, set here by hand. With a count of 2 the first
    // visitor is announced in the next frame and the count falls to 1; closing that visit
    // announces the second and brings it to 0.
    OfficeScene::_continueCnt = 2;
    OfficeScene::_continue = true;
    frames(1);
    EXPECT_TRUE(office()->IsBurstPending());
    EXPECT_EQ(OfficeScene::_continueCnt, 1);
    EXPECT_TRUE(showsText("コンッ"));
    wait(2.1f);
    ASSERT_NE(loanSelect(), nullptr);
    wait(6.0f);
    run(kTapSendHome);
    wait(0.5f);
    run(kTapClose);
    frames(2);
    // The second and last visitor of the burst.
    EXPECT_EQ(OfficeScene::_continueCnt, 0);
    EXPECT_FALSE(OfficeScene::_continue);
    wait(2.1f);
    EXPECT_NE(loanSelect(), nullptr);
    // Static fields outlive the office, so they are put back for the tests that run later in the
    // same process.
    OfficeScene::_continue = false;
    OfficeScene::_continueCnt = 0;
}

// With BF_SHOTS_DIR set, writes pictures of the office and of a yakuza visit
// there for a look by eye.
TEST_F(OfficePlayTest, ScreenshotsForReview) {
    const char* dir = std::getenv("BF_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set BF_SCREENSHOT_DIR to write the pictures";
    enterOffice(1000000, 10, true);
    wait(1.0f);
    for (int i = 0; i < 8; ++i) run(kTapPc);
    wait(0.3f);
    run(std::string("screenshot ") + dir + "/office.png");
    // The tutorial state makes the next visitor a scripted yakuza, so the pictures do not depend
    // on the draw. It is set after the first picture, which shows the plain office.
    Singleton<SaveData>::GetInstance()->SetTutorialType(TUTORIAL_GANG_2);
    for (int i = 0; i < OfficeScene::kTutorialTaps; ++i) run(kTapPc);
    wait(1.5f);
    run(std::string("screenshot ") + dir + "/yakuza_visit.png");
    wait(3.0f);
    run(std::string("screenshot ") + dir + "/yakuza_tribute.png");
    run(kTapClose);
    frames(2);
    run(std::string("screenshot ") + dir + "/office_after_tribute.png");
}

TEST_F(OfficePlayTest, TheSecretaryComesInBlocksTheOfficeAndLeavesWhenToldInPlace) {
    enterOffice();
    Secretary* secretary = Secretary::create();
    ASSERT_NE(secretary, nullptr);
    office()->addChild(secretary, 5);
    EXPECT_EQ(secretary->portrait->getImageName(), "secretary_01.png");
    // Told to leave while coming in: ignored.
    secretary->StartFinishAnimation();
    EXPECT_EQ(secretary->state, Secretary::STATE_COMING);
    wait(1.1f);
    EXPECT_EQ(secretary->state, Secretary::STATE_IN);
    EXPECT_EQ(secretary->portrait->getPosition(), Vec2(150, 60));
    EXPECT_EQ(secretary->veil->getOpacity(), 128);
    // Nothing behind her reacts: not the PC, not the HUD.
    run(kTapPc);
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetMailNum(), 0);
    // She is given a line that nobody reads, to show that being told to leave works once she is
    // in, even with unread text.
    secretary->window->SetNextText("テスト");
    EXPECT_FALSE(secretary->window->isRead);
    secretary->StartFinishAnimation();
    EXPECT_EQ(secretary->state, Secretary::STATE_LEAVING);
    wait(1.1f);
    // Being gone does not free her: the state and the portrait can still be read through the same
    // pointer.
    EXPECT_EQ(secretary->state, Secretary::STATE_GONE);
    EXPECT_EQ(secretary->portrait->getPosition(), Vec2(500, 60));
}

// Each portrait serves two neighbouring territories, the number being area / 2 + 1: area 3 gives 3
// / 2 = 1 and so secretary_02.png. The function is static and needs no office session.
TEST(SecretaryPortrait, FollowsTheCurrentTerritory) {
    const char* expected[6] = {"secretary_01.png", "secretary_01.png", "secretary_02.png",
                               "secretary_02.png", "secretary_03.png", "secretary_03.png"};
    for (int area = 0; area < 6; ++area) EXPECT_STREQ(Secretary::PortraitFor(area), expected[area]) << area;
}

// The three offices (the first room, the proper office from the third
// territory, the tower office from the fifth) at 640 x 1136, 4:3 and 19.5:9
// (office_grade_<n>_<size>.png), for review; runs only when BF_SCREENSHOT_DIR
// names a folder.
TEST_F(OfficePlayTest, ScreenshotsOfEveryOfficeForReview) {
    const char* dir = std::getenv("BF_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set BF_SCREENSHOT_DIR to write the pictures";
    forEachReviewSize([&](const std::string& suffix) {
        const int owned[] = {0, 2, 4};
        for (int grade = 0; grade < 3; ++grade) {
            if (grade > 0) {
                TearDown();
                SetUp();
            }
            preparePlayer(1000000, kTutorialFinishedState, [&](bf::Store& s) {
                for (int area = 0; area <= owned[grade]; ++area) s.setInt("KEY_MAP_LEVEL" + std::to_string(area), 1);
                // The welcome of each new territory has been seen: the plain office.
                for (int event = 0; event < 6; ++event) s.setBool("OFFICE_FIRST_BOOT_" + std::to_string(event), false);
            });
            Singleton<SaveData>::DestroyInstance();
            Singleton<DebtorData>::DestroyInstance();
            Singleton<MapData>::DestroyInstance();
            launch(true);
            passSplash();
            showOffice();
            wait(1.0f);
            run(std::string("screenshot ") + dir + "/office_grade_" + std::to_string(grade) + "_" + suffix + ".png");
        }
    });
}
