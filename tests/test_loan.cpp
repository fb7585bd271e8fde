// test_loan.cpp - the loan offer: who comes in, how much is asked for, and
// lending or sending away through the real office.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "lending/LoanSelect.h"
#include "office_fixture.h"
#include "state/DebtorData.h"
#include "state/MapData.h"
#include "ui/CustomSprite.h"
#include "ui/TextWindow.h"

namespace {
DebtorData* Debtors() { return Singleton<DebtorData>::GetInstance(); }
void MarkAllSeen() {
    // The newcomer rule gives a type whose loanAppeared is false priority over the rest, so tests
    // that want an ordinary draw set the flag for the whole table first.
    for (int i = 0; i < DebtorData::kDebtorTypeCount; ++i) Debtors()->personalData[i].loanAppeared = true;
}
}  // namespace

class LoanTest : public OfficeTest {
protected:
    // Opens a loan offer for `type` over the office and lets its buttons rise.
    LoanSelect* openOffer(int type) {
        LoanSelect* loan = LoanSelect::create(hud(), type);
        EXPECT_NE(loan, nullptr);
        // EXPECT_NE records a failure but does not leave the function, and the ASSERT macros need
        // a void return, so null is handed back here and callers assert on it.
        if (!loan) return nullptr;
        office()->addChild(loan, 5);
        frames(70);
        run("tap 0 -200");  // the text window shows the whole request
        frames(60);
        EXPECT_TRUE(loan->isButtonsRevealed());
        return loan;
    }
};

TEST_F(LoanTest, RequestsVaryAroundTheTypeBaseAndRoundUp) {
    enterOffice();
    // An empty `allowed` set means the spread is not checked for that row, only the tutorial
    // ceiling.
    struct Case {
        int type;
        int area;
        int tutorial;
        std::set<int> allowed;
    };
    // The ranges are the base plus or minus 15 percent, and rounding goes up to the next 10,000.
    // For base 110,000 the low end 93,500 becomes 100,000 and the high end 126,500 becomes
    // 130,000, which gives the four amounts in the first row.
    const Case cases[] = {
        // Base 110,000 in its own territory: 93,500 .. 126,500, rounded up.
        {0, 0, 10, {100000, 110000, 120000, 130000}},
        // Seen from the next territory the other base (130,000) applies: 110,500 .. 149,500.
        {0, 1, 10, {120000, 130000, 140000, 150000}},
        // During the tutorial nothing exceeds 149,999 before rounding.
        {4, 5, 3, {}},
    };
    for (const Case& c : cases) {
        // The tutorial step is not an argument of CalcRequestMoney, so it is put in the shared
        // save data before the draws; otherwise the previous row's step would still be set.
        Singleton<SaveData>::GetInstance()->SetTutorialType(TUTORIAL_TYPE(c.tutorial));
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            const int amount = LoanSelect::CalcRequestMoney(c.type, c.area);
            EXPECT_EQ(amount % 10000, 0);
            if (c.allowed.empty()) {
                // The ceiling applies before rounding, so 149,999 may still come out as 150,000.
                EXPECT_LE(amount, 150000) << "type " << c.type;
            } else {
                EXPECT_TRUE(c.allowed.count(amount)) << "type " << c.type << " asked " << amount;
            }
            seen.insert(amount);
        }
        // The loop above rejects amounts outside the set; this also demands that each allowed
        // amount came up at least once. It relies on 400 draws being enough to reach the narrower
        // steps at both ends of the range.
        if (!c.allowed.empty()) EXPECT_EQ(seen, c.allowed);
    }
}

TEST_F(LoanTest, VisitorsComeFromTheCurrentAndPreviousTerritoryNewcomersFirst) {
    enterOffice();
    MapData* map = Singleton<MapData>::GetInstance();
    struct Case {
        int owned;
        std::set<int> areas;
    };
    // `owned` counts territories from index 0. With 3 owned, areas 0 to 2 have level 1, so the
    // current one is 2 and the previous one is 1. With 0 or 1 owned there is no earlier territory
    // and area 0 is left alone.
    const Case cases[] = {{0, {0}}, {1, {0}}, {3, {1, 2}}, {6, {4, 5}}};
    for (const Case& c : cases) {
        // Levels beyond `owned` are written as 0 too, so nothing carries over from the row before.
        for (int i = 0; i < kMapAreaCount; ++i) map->SetMapLevel(i, i < c.owned ? 1 : 0);
        MarkAllSeen();
        for (int i = 0; i < 200; ++i) {
            const int area = Debtors()->personalData[LoanSelect::SelectType()].area;
            // Types marked kAreaEverywhere belong to no single territory and may turn up whatever
            // is owned.
            EXPECT_TRUE(c.areas.count(area) || area == DebtorData::kAreaEverywhere)
                << "owned " << c.owned << " drew area " << area;
        }
    }
    // A never-seen candidate always wins.
    for (int i = 0; i < kMapAreaCount; ++i) map->SetMapLevel(i, i < 1 ? 1 : 0);
    MarkAllSeen();
    Debtors()->personalData[14].loanAppeared = false;  // the band man, territory 0
    // The repeated draws also require that selecting a type leaves its flag unset; the flag
    // changes when an offer is made, as the newcomer badge test checks.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(LoanSelect::SelectType(), 14);
}

TEST_F(LoanTest, LendingThroughTheOfficeWritesTheLedgerAndDeductsTheFunds) {
    enterOffice(1000000);
    MarkAllSeen();
    tapUntilKnock();
    wait(2.5f);
    LoanSelect* loan = office()->GetLoanSelect();
    ASSERT_NE(loan, nullptr) << tree();
    frames(70);
    run("tap 0 -200");
    frames(60);
    ASSERT_TRUE(loan->isButtonsRevealed());
    // Amount and type are copied now because the offer is gone from the office by the time the
    // ledger is compared.
    const int amount = loan->requestMoney;
    const int type = loan->customerType;
    ASSERT_GT(amount, 0);
    EXPECT_NE(loan->GetRequestLine().find("￥" + Singleton<Common>::GetInstance()->toStringWithAddComma(amount)),
              std::string::npos);
    run("tap -150 -340");  // 貸す
    frames(90);
    // Lending only settles the deal. The offer stays up until its own close button is tapped.
    EXPECT_FALSE(loan->closed);
    run("tap 0 -340");  // 閉じる
    closeAdCard();
    frames(3);
    EXPECT_EQ(office()->GetLoanSelect(), nullptr);
    EXPECT_EQ(money(), 1000000 - amount);
    EXPECT_EQ(loans(), 1);
    // The ledger was empty, so the loan is expected in slot 0.
    EXPECT_EQ(Debtors()->borrowdPersons[0].money, amount);
    EXPECT_EQ(Debtors()->borrowdPersons[0].type, type);
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetTotalLoanNum(), 1);
}

TEST_F(LoanTest, SendingAwayLendsNothing) {
    enterOffice(1000000);
    // A fixed type is opened instead of waiting for a visitor, because the portrait name checked
    // below belongs to type 0.
    LoanSelect* loan = openOffer(0);
    ASSERT_NE(loan, nullptr);
    run("tap 150 -340");  // 帰らせる
    frames(5);
    // An amount of 0 with type -1 marks an offer that ended without a loan. The object can still
    // be read here because it has not been closed yet.
    EXPECT_EQ(loan->requestMoney, 0);
    EXPECT_EQ(loan->customerType, -1);
    EXPECT_EQ(loan->GetPortrait()->getImageName(), "real_timidman_sad.png");
    run("tap 0 -340");
    closeAdCard();
    frames(3);
    EXPECT_EQ(money(), 1000000);
    EXPECT_EQ(Debtors()->GetBorrowdCount(), 0);
}

TEST_F(LoanTest, FundsExactlyEqualToTheRequestAreEnoughOneYenLessIsNot) {
    enterOffice(1000000);
    // For a request of 100,000 the two rounds hold 100,000 and 99,999 yen.
    for (int shortBy : {0, 1}) {
        LoanSelect* loan = LoanSelect::create(hud(), 0);
        ASSERT_NE(loan, nullptr);
        const int amount = loan->requestMoney;
        // The request is drawn at random when the offer is created, so the funds can only be
        // matched to it afterwards, and before the lend button is tapped.
        hud()->MakeMoneyLabel(amount - shortBy);
        office()->addChild(loan, 5);
        frames(70);
        run("tap 0 -200");
        frames(60);
        run("tap -150 -340");
        frames(2);
        if (shortBy == 0) {
            EXPECT_EQ(loan->requestMoney, amount);
            EXPECT_EQ(loan->GetPortrait()->getImageName(), "real_timidman_happy.png");
        } else {
            EXPECT_EQ(loan->requestMoney, 0);
            EXPECT_EQ(loan->customerType, -1);
            EXPECT_TRUE(DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::Alert));
            // The alert is answered so that it does not stay open past this round.
            run("answer ok");
        }
        // The close button is not used in this test, so the offer is taken down by hand.
        loan->removeFromParent();
        frames(2);
    }
}

TEST_F(LoanTest, NewcomerBadgeShowsOncePerType) {
    enterOffice();
    Debtors()->personalData[3].loanAppeared = false;
    LoanSelect* first = LoanSelect::create(hud(), 3);
    office()->addChild(first, 5);
    frames(2);
    EXPECT_NE(tree().find("newcomer.png"), std::string::npos);
    EXPECT_TRUE(Debtors()->personalData[3].loanAppeared);
    // The first offer has to leave the tree before the second search, or its own badge would be
    // found.
    first->removeFromParent();
    LoanSelect* second = LoanSelect::create(hud(), 3);
    office()->addChild(second, 5);
    frames(2);
    EXPECT_EQ(tree().find("newcomer.png"), std::string::npos);
}

TEST_F(LoanTest, EveryTwentiethCloseCallsTheFullScreenAdWhichShowsNothingWithoutCards) {
    enterOffice();
    // The counter runs for the whole process; close up to one before the next multiple of 20.
    auto closeOne = [this] {
        LoanSelect* loan = LoanSelect::create(hud(), 0);
        office()->addChild(loan, 5);
        // Calling the callback directly skips the wait for the buttons to rise, which keeps the
        // long runs of closes short.
        loan->buttonCloseCallback(nullptr);
        loan->removeFromParent();
        frames(1);
    };
    auto spotCalls = [this] {
        run("dump calls");
        const std::string call = "{\"name\":\"show\",\"args\":[\"602126\"]}";
        int n = 0;
        // The search resumes one character after the last match, so repeated calls in the log are
        // counted separately.
        for (size_t at = lastDump().find(call); at != std::string::npos; at = lastDump().find(call, at + 1)) ++n;
        return n;
    };
    while ((LoanSelect::GetCloseCount() + 1) % LoanSelect::kCloseAdInterval != 0) closeOne();
    // The loop stops when the next close is a multiple of the interval: from a count of 7 it
    // closes 12 times and stops at 19. The log may already hold earlier calls, so only the
    // difference is compared.
    const int before = spotCalls();
    closeOne();
    EXPECT_EQ(spotCalls(), before + 1);
    EXPECT_FALSE(DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::FullScreenAd));
    // With the old stand-in cards on, the next twentieth close shows one.
    run("ad-cards on");
    while ((LoanSelect::GetCloseCount() + 1) % LoanSelect::kCloseAdInterval != 0) closeOne();
    // The closes leading up to the multiple must not open a card even with cards switched on.
    EXPECT_FALSE(DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::FullScreenAd));
    closeOne();
    EXPECT_TRUE(DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::FullScreenAd));
}

// A picture of the loan offer for review; runs only when BF_SCREENSHOT_DIR is set.
TEST_F(LoanTest, ScreenshotForReview) {
    const char* dir = std::getenv("BF_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set BF_SCREENSHOT_DIR to write the picture";
    enterOffice(1000000, 10, true);
    LoanSelect* loan = openOffer(0);
    ASSERT_NE(loan, nullptr);
    std::string error;
    EXPECT_TRUE(session().screenshot(std::string(dir) + "/loan_offer.png", &error)) << error;
    run("tap -150 -340");
    frames(40);
    EXPECT_TRUE(session().screenshot(std::string(dir) + "/loan_granted.png", &error)) << error;
}

// The sprite the loan offer builds its portrait, dimmer and panel with.
TEST_F(LoanTest, CustomSpriteAttachesPlacesAndRefusesMissingPictures) {
    enterOffice();
    // Both scale overloads are tried, one without a parent and one with a live parent, and a
    // missing picture must yield null either way.
    EXPECT_EQ(CustomSprite::create("no_such_picture.png", nullptr, bf::Vec2(0, 0), 1.0f), nullptr);
    EXPECT_EQ(CustomSprite::create("no_such_picture.png", office(), bf::Vec2(0, 0), bf::Vec2(1, 2)), nullptr);
    CustomSprite* loose = CustomSprite::create("money_bg.png", nullptr, bf::Vec2(5, 6), 0.5f);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getParent(), nullptr);
    CustomSprite* placed = CustomSprite::create("money_bg.png", office(), bf::Vec2(10, 20), bf::Vec2(0.5f, 2.0f));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getParent(), office());
    EXPECT_EQ(placed->getPosition(), bf::Vec2(10, 20));
    // The base scale is for drawing only: size and scale stay the sprite's own.
    EXPECT_EQ(placed->getContentSize(), bf::Size(620, 70));
    EXPECT_FLOAT_EQ(placed->getScaleX(), 1.0f);
    EXPECT_EQ(placed->getBaseScale(), bf::Vec2(0.5f, 2.0f));
}

// The loan offer's veil is taken into the frame: the player sees the same
// picture (within rounding) and the frame fills a screen less.
TEST_F(LoanTest, VeilTakenInLeavesTheSamePicture) {
    enterOffice(1000000, 10, /*useGL=*/true);
    // The check comes after enterOffice because that call is what asks for the GL context.
    if (!bf::Renderer::shared().hasGL()) GTEST_SKIP() << "no offscreen GL context here";
    ASSERT_NE(openOffer(0), nullptr);
    struct Frame {
        std::vector<uint8_t> pixels;
        bf::RenderStats stats;
    };
    auto draw = [](bool takeIn) {
        bf::Director::shared().setTakeInDimmers(takeIn);
        bf::Director::shared().drawScene();
        Frame f;
        int w = 0, h = 0;
        EXPECT_TRUE(bf::Renderer::shared().readPixels(&f.pixels, &w, &h));
        f.stats = bf::Renderer::shared().lastFrameStats();
        return f;
    };
    // Nothing left out under the offer's panels: the veil's fill is what is compared.
    bf::Director::shared().setSkipOccluded(false);
    // The two draws follow each other with no frames run between them. The second one leaves
    // taking-in switched on in the shared director.
    const Frame filled = draw(false);
    const Frame taken = draw(true);
    bf::Director::shared().setSkipOccluded(true);
    // This must stop the test on a mismatch, since the loop below indexes both buffers by the
    // first one's size.
    ASSERT_EQ(filled.pixels.size(), taken.pixels.size());
    EXPECT_EQ(filled.stats.dimmersTakenIn, 0);
    EXPECT_EQ(taken.stats.dimmersTakenIn, 1);
    // One full-screen veil is one screen of fill: at 640 by 1136 the frames should differ by
    // 727,040 pixels, give or take 2.
    EXPECT_NEAR(filled.stats.pixels - taken.stats.pixels, taken.stats.screenPixels, 2);
    EXPECT_LE(taken.stats.pixels / taken.stats.screenPixels, 3.0);
    // Only the largest channel difference is kept, so a mismatch reports once instead of once per
    // byte.
    int worst = 0;
    for (size_t i = 0; i < filled.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(filled.pixels[i]) - int(taken.pixels[i])));
    EXPECT_LE(worst, 2) << "a channel differs by " << worst;
}
