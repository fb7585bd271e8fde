// The office's secretary events played through the real office: the lines
// after a new territory (one time only), the money milestones from the
// highest down, the cleared game, and the report of the yakuza who came while
// the player was away; and the escape notice of a fled debtor in the town.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "lending/EscapeCity.h"
#include "lending/Gang.h"
#include "lending/LoanSelect.h"
#include "office/Popup_ClearShare.h"
#include "state/SoundManager.h"
#include "territory_fixture.h"
#include "town_fixture.h"

using namespace bf;

namespace {
// Epoch seconds. The tests cast `kNow - away` to int for KEY_BACKGROUND, and even three days ahead
// (1,800,259,200) that lies under the 32-bit limit of 2,147,483,647.
constexpr int64_t kNow = 1800000000;
constexpr int64_t kDay = 86400;
}  // namespace

TEST_F(TerritoryTest, ExpansionLinesAfterEachPurchaseOneTimeOnly) {
    const std::vector<std::vector<std::string>> expected = {
        {"シマ拡大おめでとうございますっ！",
         "池袋、適度にだらしない方々がいらっしゃって、いい街ですね〜♪\n私は行かないですけどね！",
         "さぁ！張り切って貸し出しましょう〜！"},
        {"シマ拡大おめでとうございますっ！", "やっとちゃんとしたオフィスになりましたねっ♪",
         "実は私...前のオンボロ事務所はずっと大っ嫌いだったんです...。"},
        {"シマ拡大おめでとうございますっ！", "夜の新宿は大人の雰囲気のお店が多くてとても賑わってますね♪",
         "今まで以上に軍資金を増やすチャンスです！"},
        {"我が社もとうとうここまできました！",
         "銀座はお洒落なお店が多くて、どこに行ってもお金が動いている様子が伺えます♪",
         "事務所が綺麗になると、仕事も更に頑張る気になりますね！私もサポート頑張ります！"},
        {"シマ拡大おめでとうございますっ！", "これ以上にないぐらい軍資金を増やすには絶好の街ですねっ♪",
         "この街で目標金額を達成しましょう！"},
    };
    for (int e = 0; e < 5; ++e) {
        SCOPED_TRACE("expansion " + std::to_string(e));
        // The one-time flag is set in the save the office starts from: for e = 0 that is
        // OFFICE_FIRST_BOOT_0 with two territories owned. Number and flag have to move together,
        // or the flag would not belong to the newest territory.
        enterWith(0, e + 2, 1, kNow, [e](bf::Store& s) { s.setBool("OFFICE_FIRST_BOOT_" + std::to_string(e), true); });
        ASSERT_EQ(office()->GetMode(), OfficeScene::MODE_SECRETARY);
        // The share pop-up of the new territory comes first.
        wait(0.6f);
        ASSERT_NE(Popup_ClearShare::_mine, nullptr);
        EXPECT_EQ(Popup_ClearShare::_mine->getIndex(), e + 1);
        EXPECT_EQ(office()->GetSecretary(), nullptr);
        run("tap-text キャンセル");
        Secretary* s = waitForSecretary();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(readSecretary(s), expected[e]);
        frames(2);
        EXPECT_EQ(office()->GetMode(), OfficeScene::MODE_IDLE);
        // The default is true, so a missing key would fail too: false has to be stored once the
        // lines are read. The silence after the restart rests on that.
        EXPECT_FALSE(store().getBool("OFFICE_FIRST_BOOT_" + std::to_string(e), true));
        run("restart");
        passSplash();
        showOffice();
        frames(30);
        EXPECT_EQ(office()->GetSecretary(), nullptr) << "the next entry shows nothing";
        // Each round needs a new save, so the fixture is taken down and set up by hand. In this
        // order it ends set up, as the framework's own TearDown expects.
        TearDown();
        SetUp();
    }
}

TEST_F(TerritoryTest, MoneyJumpingPastThreeMilestonesShowsThemFromTheHighest) {
    enterWith(4000000, 1, 1, kNow, [](bf::Store& s) {
        for (const char* m : {"5000000", "10000000", "50000000", "100000000", "500000000"})
            s.setBool(std::string("MONEY_EVENT_") + m, true);
    });
    frames(5);
    EXPECT_EQ(office()->GetSecretary(), nullptr) << "4,000,000 passes no milestone";
    // 60,000,000 lies past 5, 10 and 50 million and short of 100 million, so three of the five
    // armed milestones are due at once.
    hud()->MakeMoneyLabel(60000000);
    std::vector<std::string> firstLines;
    for (int i = 0; i < 3; ++i) {
        frames(2);
        Secretary* s = waitForSecretary();
        ASSERT_NE(s, nullptr) << "milestone " << i;
        // Both lines have to be read before the next milestone can come. The first names the sum,
        // so the size is checked before lines[0] is taken.
        const std::vector<std::string> lines = readSecretary(s);
        ASSERT_EQ(lines.size(), 2u);
        firstLines.push_back(lines[0]);
    }
    EXPECT_EQ(firstLines,
              (std::vector<std::string>{"軍資金¥50,000,000達成おめでとうございます！",
                                        "軍資金¥10,000,000達成おめでとうございます！",
                                        "軍資金¥5,000,000達成おめでとうございます！"}));
    frames(30);
    EXPECT_EQ(office()->GetSecretary(), nullptr) << "each milestone once";
    // The default is false here, so the flag has to be still stored as true: a milestone not yet
    // reached stays armed.
    EXPECT_TRUE(store().getBool("MONEY_EVENT_100000000", false));
}

TEST_F(TerritoryTest, ClearedGameLines) {
    // The funds are 0, so the line about ¥1,000,000,000 comes from the stored cleared state and
    // not from the money. Unlike after an expansion, no share pop-up has to be closed first.
    enterWith(0, 6, 1, kNow, [](bf::Store& s) {
        s.setBool("KEY_ALL_CLEARD", true);
        s.setBool("OFFICE_FIRST_BOOT_5", true);
    });
    Secretary* s = waitForSecretary();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(readSecretary(s),
              (std::vector<std::string>{"軍資金¥1,000,000,000達成おめでとうございます！",
                                        "ついにあの男に復讐を果たすことができましたね・・・。本当にお疲れ様でした・・・"
                                        "。それと、ありがとう・・・お兄様・・・。"}));
}

// The absence report: money, days away, territories owned -> the report.
TEST_F(TerritoryTest, AbsenceReport) {
    // `away` is in seconds and negative for a clock set back. `newMoney` is what the report leaves
    // and `tribute` the sum she names; in each case the two add up to `money`.
    struct Case {
        const char* what;
        long long money;
        int64_t away;
        int owned;
        int visits;  // 0 = no report
        long long newMoney, tribute;
    };
    // Each visit takes a tenth of what is then left: two days give 1,000,000 -> 900,000 ->
    // 810,000, a tribute of 190,000. Visits follow whole days and stop at three, so ten days leave
    // 729,000. In the 3,000,000,000 row both the old and the new funds exceed 2,147,483,647, so a
    // 32-bit int on the way would break it.
    const Case cases[] = {
        {"two days", 1000000, 2 * kDay, 1, 2, 810000, 190000},
        {"23 hours", 1000000, 23 * 3600, 1, 0, 1000000, 0},
        {"exactly a day", 1000000, kDay, 1, 1, 900000, 100000},
        {"ten days", 1000000, 10 * kDay, 1, 3, 729000, 271000},  // the tribute told is what left the funds
        {"beyond 32 bits, two days", 3000000000LL, 2 * kDay, 1, 2, 2430000000LL, 570000000LL},
        {"clock set back", 1000000, -3 * kDay, 1, 0, 1000000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enterWith(c.money, c.owned, 1, kNow, [&](bf::Store& s) {
            s.setBool("KEY_APP_BACK", true);
            s.setInt("KEY_BACKGROUND", int(kNow - c.away));
        });
        // The quiet cases wait just as long: null here means that no secretary came in that time,
        // and the funds must be untouched.
        Secretary* s = waitForSecretary();
        if (c.visits == 0) {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(money(), c.money);
        } else {
            ASSERT_NE(s, nullptr);
            const std::vector<std::string> lines = readSecretary(s);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0], "お休みの間に、ヤクザの方が来られましたので\nお支払いをしておきました。");
            Common* common = Singleton<Common>::GetInstance();
            EXPECT_EQ(lines[1],
                      "あなたがいない間に" + std::to_string(c.visits) + "人のヤクザさんがいらっしゃって、￥" +
                          common->toStringWithAddComma(c.tribute) + "の上納金を納めました。");
            EXPECT_EQ(money(), c.newMoney);
            EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetBackground(), 0) << "once per absence";
            frames(2);
            EXPECT_EQ(office()->GetMode(), OfficeScene::MODE_IDLE);
        }
        TearDown();
        SetUp();
    }
}

// The report comes after a whole day away, to the second: the clock stands
// still through the splash, so the office reads exactly the time away. One
// second short, nothing comes until that second has passed.
TEST_F(TerritoryTest, AbsenceReportComesAfterExactlyADayAwayNotASecondBefore) {
    struct Case {
        int64_t away;
        bool report;
    };
    const Case cases[] = {{kDay - 1, false}, {kDay, true}, {kDay + 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.away) + " s away");
        // The hold is set before enterWith, which runs through the splash: at 86,399 s away, one
        // second passing there would complete the day and turn the expected silence into a report.
        holdClockAt_ = kNow;
        enterWith(1000000, 1, 1, kNow, [&](bf::Store& s) {
            s.setBool("KEY_APP_BACK", true);
            s.setInt("KEY_BACKGROUND", int(kNow - c.away));
        });
        holdClockAt_ = 0;
        ASSERT_EQ(bf::clock::now(), kNow) << "the clock moved during the splash";
        if (c.report) {
            EXPECT_EQ(office()->GetMode(), OfficeScene::MODE_ABSENCE);
            Secretary* s = waitForSecretary();
            ASSERT_NE(s, nullptr);
            const std::vector<std::string> lines = readSecretary(s);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_NE(lines[1].find("1人のヤクザさん"), std::string::npos) << lines[1];
            EXPECT_EQ(money(), 900000);
        } else {
            EXPECT_NE(office()->GetMode(), OfficeScene::MODE_ABSENCE);
            EXPECT_EQ(office()->GetSecretary(), nullptr);
            EXPECT_EQ(money(), 1000000);
            // Away is now 86,399 + 1 = 86,400 s. One frame is enough for the open office to
            // notice, so the absence is looked at while the office runs and not just on entry.
            run("clock +1");  // now a whole day
            frames(1);
            EXPECT_EQ(office()->GetMode(), OfficeScene::MODE_ABSENCE);
        }
        TearDown();
        SetUp();
    }
}

// The absence report at 4:3, the design and 19.5:9: the secretary's head
// stays under the HUD's header, so the funds she reports on can be seen
// while the tribute comes off; with BF_SCREENSHOT_DIR set the report is
// written before and after (absence_report_<size>.png, ..._paid_<size>.png).
class AbsenceReportTest : public TerritoryTest {
protected:
    // The world box of `n` in centred points.
    static bf::Rect CentredBox(bf::Node* n) {
        // Two opposite corners are converted, then min and abs put them in order, so the size
        // comes out positive whichever way the axes run. Two corners are enough as long as the
        // node is not rotated.
        const bf::Size size = n->getContentSize();
        const bf::Vec2 a = bf::Director::shared().worldToCentred(n->convertToWorldSpace(bf::Vec2(0, 0)));
        const bf::Vec2 b =
            bf::Director::shared().worldToCentred(n->convertToWorldSpace(bf::Vec2(size.width, size.height)));
        return bf::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    void playReport(bool shots) {
        // An ASSERT in the lambda returns from the lambda alone, not from playReport.
        forEachReviewSize([&](const std::string& size) {
            useGL_ = shots;
            enterWith(1000000, 1, 1, kNow, [&](bf::Store& s) {
                s.setBool("KEY_APP_BACK", true);
                s.setInt("KEY_BACKGROUND", int(kNow - 2 * kDay));
            });
            Secretary* s = waitForSecretary();
            ASSERT_NE(s, nullptr);
            // Both boxes are measured anew on each call, since the funds change while the tribute
            // comes off. y grows upward, so the portrait's top edge must not pass the label's
            // lower edge; touching is allowed.
            auto expectFundsInSight = [&] {
                const bf::Rect money = CentredBox(office()->GetHud()->GetMoneyLabel());
                const bf::Rect portrait = CentredBox(s->portrait);
                EXPECT_LE(portrait.maxY(), money.minY()) << "the secretary's portrait reaches over the HUD's funds";
            };
            expectFundsInSight();
            if (shots) reviewShot("absence_report_" + size);
            // Reading one line moves the report on to the tribute, and the 60 frames give the
            // funds time to change before the second measurement.
            readLine();
            frames(60);
            expectFundsInSight();
            if (shots) reviewShot("absence_report_paid_" + size);
        });
    }
};

TEST_F(AbsenceReportTest, TheSecretaryLeavesTheFundsInSightAtEverySize) { playReport(false); }

TEST_F(AbsenceReportTest, ScreenshotsOfTheAbsenceReportForReview) {
    if (!std::getenv("BF_SCREENSHOT_DIR")) GTEST_SKIP() << "BF_SCREENSHOT_DIR not set";
    playReport(true);
}

// A failed threat shows the escape notice; a tap anywhere brings the town back.
TEST_F(TownTest, FailedThreatShowsTheEscapeNoticeAndATapAnywhereClosesIt) {
    std::vector<Loan> ledger;
    for (int slot = 0; slot < 40; ++slot) ledger.push_back({slot, 999, 100000, 0});
    prepareTown(ledger, 5000000);
    enterTown();
    ASSERT_GE(tapUntilRefusal(), 0) << "nobody refused";
    frames(80);
    reachChoice();
    // One threat need not make the debtor flee, so they repeat until the dialog is gone. The cap
    // of 60 makes a debtor who stays a failure and not an endless loop.
    for (int threats = 0; dialog() && threats < 60; ++threats) threaten();
    ASSERT_EQ(dialog(), nullptr) << "the debtor never fled";
    auto notices = nodesOfType("EscapeCity");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(tree().find("real_timidman_happy.png"), std::string::npos);
    frames(30);
    // 街に戻る lies over the town's footer, whose buttons stay hidden under it.
    auto* notice = static_cast<EscapeCity*>(notices[0]);
    ASSERT_NE(notice->GetFooterCover(), nullptr);
    EXPECT_EQ(notice->GetFooterCover()->getDisplayedOpacity(), 255);
    // The notice must be gone two frames later, and the audio dump must name the town's music, so
    // closing brings back the sound as well as the view.
    run("tap 200 300");
    frames(2);
    EXPECT_TRUE(nodesOfType("EscapeCity").empty());
    run("dump audio");
    EXPECT_NE(lastDump().find(SoundManager::m_BgmPath[BGM_TOWN_000]), std::string::npos) << lastDump();
}

// With BF_SCREENSHOT_DIR set, writes the escape notice at 16:9, 4:3 and 19.5:9.
TEST_F(TownTest, ScreenshotsOfTheEscapeNoticeForReview) {
    const char* dir = std::getenv("BF_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "BF_SCREENSHOT_DIR not set";
    struct Screen {
        const char* suffix;
        int width, height;
    };
    // The width stays at 640 and the height sets the shape: 853 / 640 is about 1.33 (4:3) and 1386
    // / 640 about 2.17 (19.5:9).
    for (const Screen& screen : {Screen{"", 640, 1136}, Screen{"_4x3", 640, 853}, Screen{"_19x9", 640, 1386}}) {
        SCOPED_TRACE(screen.suffix);
        windowWidth_ = screen.width;
        windowHeight_ = screen.height;
        std::vector<Loan> ledger;
        for (int slot = 0; slot < 40; ++slot) ledger.push_back({slot, 999, 100000, 0});
        prepareTown(ledger, 5000000);
        enterTown(true);
        ASSERT_GE(tapUntilRefusal(), 0);
        frames(80);
        reachChoice();
        for (int threats = 0; dialog() && threats < 60; ++threats) threaten();
        ASSERT_FALSE(nodesOfType("EscapeCity").empty());
        wait(0.5f);
        std::string error;
        EXPECT_TRUE(session().screenshot(std::string(dir) + "/escape_notice" + screen.suffix + ".png", &error))
            << error;
        TearDown();
        SetUp();
    }
}

// A visitor who knocked just before the player left comes in first; the
// absence report waits until the visit is over and takes its tribute from
// the money the loan left.
TEST_F(TerritoryTest, AbsenceReportWaitsForTheVisitorWhoKnockedBeforeTheAbsence) {
    // No absence is staged in the save here: the player leaves and returns within one running app.
    // The knock has to come before that, or there is no visitor for the report to wait for.
    enterWith(1000000, 1, 1, kNow);
    frames(60);
    tapUntilKnock();
    run("background");
    run("clock +" + std::to_string(2 * kDay));
    run("foreground");
    wait(2.5f);
    LoanSelect* loan = office()->GetLoanSelect();
    // Who knocked depends on the seed. Without a borrower there is no loan to reckon with, so the
    // case is skipped and not failed.
    if (!loan) GTEST_SKIP() << "this seed sends a yakuza first";
    EXPECT_TRUE(nodesOfType("Secretary").empty()) << "no report while the visitor talks";
    frames(70);
    run("tap 0 -200");
    frames(60);
    ASSERT_TRUE(loan->isButtonsRevealed());
    const long long amount = loan->requestMoney;
    run("tap -150 -340");  // 貸す
    frames(90);
    run("tap 0 -340");  // 閉じる
    closeAdCard();
    Secretary* s = waitForSecretary();
    ASSERT_NE(s, nullptr) << "the report follows the visit";
    readSecretary(s);
    // The order of loan and tribute changes the result. With a loan of 100,000 and a tenth per
    // visit, 900,000 becomes 729,000 after two visits; taking the tribute first would leave
    // 810,000 - 100,000 = 710,000.
    const long long funds = 1000000 - amount;
    const float rate = Gang::m_GangTable[Gang::RankForArea(0)].absenceRate;
    const long long expected = OfficeScene::AbsenceMoneyAfter(funds, 2, rate);
    EXPECT_EQ(money(), Singleton<Common>::GetInstance()->Rounding(expected, 4)) << "tribute from what the loan left";
    EXPECT_EQ(loans(), 1);
}
