// test_album.cpp - the customer album and the profile page, opened from the
// office's HUD and driven by taps, swipes and the page keys: page turns, the
// record page's figures, photos and badges, profiles, the review offer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "album/CustomerListLayer.h"
#include "album/CustomerProfileLayer.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/ui/widgets.h"
#include "game_fixture.h"
#include "state/DebtorData.h"
#include "ui/UILayer.h"

namespace {

// Tap targets share one origin, midway between the two arrows, which mirror each other at x = 290
// and x = -290.
const bf::Vec2 kAlbumButton(-170, -320);
const bf::Vec2 kRightArrow(290, 0);
const bf::Vec2 kLeftArrow(-290, 0);
// Indexed by slot, two per row. Page p holds types from (p - 1) * 4 on, so index 1 on page 2 is
// type 5 and index 2 is type 6. The tests below rely on this order when they tap a photo.
const bf::Vec2 kSlotPoint[4] = {{-135, 185}, {135, 185}, {-135, -175}, {135, -175}};
constexpr int kOpeningFrames = 120;  // the nine pages fly in and unfold
constexpr int kTurnFrames = 50;      // longer than the 0.7 s forward turn

class AlbumTest : public GameTest {
protected:
    // A finished tutorial with the first territory; `setup` writes more.
    void start(const std::function<void(bf::Store&)>& setup = nullptr, bool useGL = false) {
        prepareStore([&](bf::Store& s) {
            s.setInt("KEY_TUTORIAL_STATE", 10);
            s.setInt("KEY_MAP_LEVEL0", 1);
            s.setInt("KEY_MONEY_ABOVE", 10);
            if (setup) setup(s);
        });
        launch(useGL);
        passSplash();
        frames(60);
    }
    CustomerListLayer* album() {
        auto all = nodesOfType("CustomerListLayer");
        return all.empty() ? nullptr : static_cast<CustomerListLayer*>(all.front());
    }
    CustomerProfileLayer* profile() {
        auto all = nodesOfType("CustomerProfileLayer");
        return all.empty() ? nullptr : static_cast<CustomerProfileLayer*>(all.front());
    }
    void openAlbum() {
        session().tap(kAlbumButton);
        frames(kOpeningFrames);
        readTutorialLines();  // the first opening explains the album
    }
    void tapAndSettle(bf::Vec2 p) {
        session().tap(p);
        frames(kTurnFrames);
    }
    void swipe(float fromX, float toX) {
        session().press(bf::Vec2(fromX, 0));
        session().move(bf::Vec2((fromX + toX) / 2, 0));
        session().move(bf::Vec2(toX, 0));
        session().release(bf::Vec2(toX, 0));
        frames(kTurnFrames);
    }
    void pageKey(const std::string& which) {
        run("key " + which);
        frames(kTurnFrames);
    }
    void turnTo(int page) {
        while (album()->getCurrentPage() < page) tapAndSettle(kRightArrow);
    }
    std::string calls() {
        run("dump calls");
        return lastDump();
    }
    DebtorData* debtors() { return Singleton<DebtorData>::GetInstance(); }
};

TEST_F(AlbumTest, ArrowsSwipesAndPageKeysTurnEveryPageBothWays) {
    start();
    openAlbum();
    ASSERT_NE(album(), nullptr) << tree();
    EXPECT_EQ(album()->getCurrentPage(), 0);
    EXPECT_FALSE(album()->isArrowLeftShown());

    // Nine right-arrow taps from page 0 stop at page 8 and hide the arrow.
    for (int i = 0; i < 9; ++i) tapAndSettle(kRightArrow);
    EXPECT_EQ(album()->getCurrentPage(), CustomerListLayer::kLastPage);
    EXPECT_FALSE(album()->isArrowRightShown());
    EXPECT_TRUE(album()->isArrowLeftShown());
    // Eight taps lead from page 8 to page 0; the ninth has no page left to turn and must leave the
    // number at 0.
    for (int i = 0; i < 9; ++i) tapAndSettle(kLeftArrow);
    EXPECT_EQ(album()->getCurrentPage(), 0);
    EXPECT_FALSE(album()->isArrowLeftShown());

    // A swipe to the left turns forwards, to the right back; a short drag does nothing.
    swipe(100, -100);
    EXPECT_EQ(album()->getCurrentPage(), 1);
    swipe(100, -100);
    EXPECT_EQ(album()->getCurrentPage(), 2);
    swipe(-100, 100);
    EXPECT_EQ(album()->getCurrentPage(), 1);
    // This drag covers 100 units where the swipes above cover 200, so the turning threshold lies
    // between the two.
    swipe(50, -50);
    EXPECT_EQ(album()->getCurrentPage(), 1);

    // The desktop's page keys take the arrows' path.
    pageKey("page-forward");
    EXPECT_EQ(album()->getCurrentPage(), 2);
    // From page 2 the first two presses reach page 0 and the third must have no effect.
    pageKey("page-back");
    pageKey("page-back");
    pageKey("page-back");
    EXPECT_EQ(album()->getCurrentPage(), 0);
}

TEST_F(AlbumTest, APageStillTurningCannotBeTurnedBack) {
    start();
    openAlbum();
    session().tap(kRightArrow);
    // Two frames start the turn but are far too few to finish it. Had the left tap been accepted,
    // the page would be back at 0 below.
    frames(2);
    session().tap(kLeftArrow);  // page 0 is still lifting away
    frames(kTurnFrames);
    EXPECT_EQ(album()->getCurrentPage(), 1);
}

TEST_F(AlbumTest, TheRecordPageShowsTheStoredTotals) {
    struct Case {
        const char* name;
        int returned, returns, lent, loans, mails;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"a played game",
         1700000,
         3,
         1200000,
         4,
         1234,
         {"¥1,700,000", "3回", "75％", "¥500,000", "¥1,200,000", "4回", "1,234回"}},
        {"a new game", 0, 0, 0, 0, 0, {"¥0", "0回", "0％"}},
        {"more lent than collected", 100000, 1, 300000, 3, 7, {"33％", "¥-200,000", "7回"}},
        // A territory's daily return counts as a return: the rate stops at 100.
        {"daily returns on top of every loan repaid", 655000, 4, 270000, 3, 0, {"4回", "100％"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        start([&](bf::Store& s) {
            s.setInt("KEY_TOTAL_RETURN_MONEY_ABOVE", c.returned / 100000);
            s.setInt("KEY_TOTAL_RETURN_MONEY_BELOW", c.returned % 100000);
            s.setInt("KEY_TOTAL_LOAN_MONEY_ABOVE", c.lent / 100000);
            s.setInt("KEY_TOTAL_ LOAN_MONEY_BELOW", c.lent % 100000);
            s.setInt("KEY_TOTAL_RETURN_NUM", c.returns);
            s.setInt("KEY_TOTAL_LOAN_NUM", c.loans);
            s.setInt("KEY_TOTAL_MAIL", c.mails);
        });
        openAlbum();
        EXPECT_TRUE(showsText("顧客名簿")) << tree();
        for (const std::string& text : c.shown) EXPECT_TRUE(showsText(text)) << text;
    }
}

TEST_F(AlbumTest, PhotosOfMetTypesOpenTheirProfileAndLoseTheirBadge) {
    // Type 1 has appeared twice and was collected from once; type 2 never came.
    start([](bf::Store& s) {
        // Two appearances and one collection give the 50% checked in the profile.
        s.setInt("KEY_APPER1", 2);
        s.setInt("KEY_TOTAL_LOAN1", 1260000);
        s.setInt("KEY_RETURN_NUM1", 1);
        s.setInt("KEY_TOTAL_RETURN1", 1071000);
    });
    openAlbum();
    turnTo(1);
    // A badge marks a type that has been met but whose profile has not been opened yet; type 0 was
    // never met, so it has none.
    EXPECT_TRUE(album()->hasNewBadge(1));
    EXPECT_FALSE(album()->hasNewBadge(0));
    EXPECT_NE(tree().find("list_kyaba.png"), std::string::npos);
    EXPECT_NE(tree().find("list_geek_shadow.png"), std::string::npos);

    session().tap(kSlotPoint[2]);  // type 2: never met, nothing happens
    frames(10);
    EXPECT_EQ(profile(), nullptr);

    session().tap(kSlotPoint[1]);
    frames(60);
    ASSERT_NE(profile(), nullptr) << tree();
    EXPECT_EQ(profile()->getType(), 1);
    EXPECT_FALSE(album()->hasNewBadge(1));
    EXPECT_TRUE(store().getBool("PROFILE_PREVIEWED1"));
    EXPECT_TRUE(showsText("(活動エリア:新宿)")) << tree();
    EXPECT_TRUE(showsText("2回"));
    EXPECT_TRUE(showsText("1,260,000円"));
    EXPECT_TRUE(showsText("1,071,000円"));
    EXPECT_TRUE(showsText("50%"));
    EXPECT_TRUE(album()->profileOpen);

    // The arrows do nothing under the profile; closing gives the dimming back at once.
    session().tap(kRightArrow);
    frames(kTurnFrames);
    EXPECT_EQ(album()->getCurrentPage(), 1);
    run("tap-node CustomerProfileLayer");  // the backdrop swallows: still open
    session().tap(bf::Vec2(0, -340));
    // A single frame is enough only because the profile is removed and the opacity restored at
    // once; a fade would still be running here.
    frames(1);
    EXPECT_EQ(profile(), nullptr);
    EXPECT_FALSE(album()->profileOpen);
    EXPECT_EQ(album()->getBackdrop()->getOpacity(), 200);
}

// The record and the description run on below the view: a pulsing mark at
// its lower corner says so, and goes once the end has been scrolled to.
TEST_F(AlbumTest, TheProfileShowsThatItScrollsUntilItsEnd) {
    start([](bf::Store& s) { s.setInt("KEY_APPER1", 2); });
    CustomerProfileLayer* page = CustomerProfileLayer::create(nullptr, 1);
    ASSERT_NE(page, nullptr);
    nodesOfType("UILayer").at(0)->addChild(page, 100);  // centred, as the album's
    frames(30);
    auto views = nodesOfType("ScrollView");
    ASSERT_EQ(views.size(), 1u);
    auto* view = static_cast<bf::ScrollView*>(views[0]);
    ASSERT_LT(view->minContainerOffset().y, view->maxContainerOffset().y) << "the record fits: nothing to scroll";
    ASSERT_NE(page->getMoreBelowMark(), nullptr);
    EXPECT_TRUE(page->getMoreBelowMark()->isVisible());
    view->setContentOffset(view->maxContainerOffset());
    frames(1);
    EXPECT_FALSE(page->getMoreBelowMark()->isVisible()) << "the end shows, the mark stays";
    view->setContentOffset(view->minContainerOffset());
    frames(1);
    EXPECT_TRUE(page->getMoreBelowMark()->isVisible());
}

// With BF_SCREENSHOT_DIR set, writes a profile opened over the office at 4:3,
// the design and 19.5:9, at its top (the mark at the view's corner) and
// scrolled to its end (profile_<size>.png, profile_end_<size>.png).
TEST_F(AlbumTest, ScreenshotsOfTheProfileForReview) {
    if (!std::getenv("BF_SCREENSHOT_DIR")) GTEST_SKIP() << "BF_SCREENSHOT_DIR not set";
    forEachReviewSize([this](const std::string& size) {
        start([](bf::Store& s) { s.setInt("KEY_APPER1", 2); }, true);
        // As the loan offer's dictionary button opens it: over the office.
        CustomerProfileLayer* page = CustomerProfileLayer::create(nullptr, 1);
        ASSERT_NE(page, nullptr);
        nodesOfType("UILayer").at(0)->addChild(page, 100);  // centred, as the album's
        frames(60);
        reviewShot("profile_" + size);
        auto* view = static_cast<bf::ScrollView*>(nodesOfType("ScrollView").at(0));
        view->setContentOffset(view->maxContainerOffset());
        frames(2);
        reviewShot("profile_end_" + size);
    });
}

TEST_F(AlbumTest, ATypeMetButNeverCollectedFromShowsRateZero) {
    start([](bf::Store& s) {
        s.setInt("KEY_APPER4", 1);
        s.setInt("KEY_TOTAL_LOAN4", 1700000);
    });
    openAlbum();
    turnTo(1);
    session().tap(kSlotPoint[0]);  // type 4 is the first of page 2
    frames(1);
    EXPECT_EQ(profile(), nullptr) << "type 0 never came";
    // Type 4 sits at (2 - 1) * 4 + 0, so the same slot point now hits a type that has appeared.
    turnTo(2);
    session().tap(kSlotPoint[0]);
    frames(60);
    ASSERT_NE(profile(), nullptr);
    EXPECT_TRUE(showsText("0%")) << tree();
    EXPECT_TRUE(showsText("0円"));
}

TEST_F(AlbumTest, ATypeOfEveryTerritoryShowsInColourButOpensOnlyOnceMet) {
    start();
    // Area 6 stands for all territories. It alone gives the colour photo, while the appearance
    // count is still 0, so there is neither badge nor profile.
    debtors()->personalData[5].area = 6;
    openAlbum();
    turnTo(2);
    EXPECT_NE(tree().find("list_shemale.png"), std::string::npos);
    EXPECT_FALSE(album()->hasNewBadge(5));
    session().tap(kSlotPoint[1]);
    frames(30);
    EXPECT_EQ(profile(), nullptr);

    // Changed while the album is open: the same tap now succeeds, which shows that the count is
    // read at the tap and not remembered from the opening.
    debtors()->personalData[5].appearCount = 1;
    session().tap(kSlotPoint[1]);
    frames(60);
    ASSERT_NE(profile(), nullptr);
    EXPECT_TRUE(showsText("(活動エリア:すべて)")) << tree();
}

TEST_F(AlbumTest, TheHeldBackTypeAsksForAReviewAndDecliningRecordsNothing) {
    start();
    // An area of -1 marks the type as held back; type 6 is slot 2 of page 2.
    debtors()->personalData[6].area = -1;
    openAlbum();
    turnTo(2);
    const int reviewTimeBefore = store().getInt("REVIEW_TIME");
    session().tap(kSlotPoint[2]);
    frames(5);
    EXPECT_NE(calls().find("カモれるキャラが解放されます！"), std::string::npos) << lastDump();
    run("answer cancel");
    frames(5);
    EXPECT_EQ(store().getInt("REVIEW_TIME"), reviewTimeBefore);
    EXPECT_FALSE(CustomerListLayer::_checkReview);
    // Checked before the second tap, because accepting the offer adds this call to the dump.
    EXPECT_EQ(calls().find("ShowMarketReview"), std::string::npos);

    session().tap(kSlotPoint[2]);
    frames(5);
    run("answer ok");
    frames(5);
    EXPECT_GE(store().getInt("REVIEW_TIME"), 1800000000);
    EXPECT_NE(calls().find("ShowMarketReview"), std::string::npos);
    EXPECT_TRUE(CustomerListLayer::_checkReview);
    // Once the reward is granted the held-back photo becomes type 0's photo.
    store().setBool("REVIEW_UNLOCK", true);
    // No input is given here: the album notices the unlock during its frames and clears the flag
    // by itself.
    frames(2);
    EXPECT_FALSE(CustomerListLayer::_checkReview);
}

TEST_F(AlbumTest, TheAlbumTutorialIsSpentWhenItFirstShows) {
    start();
    // The second argument is the value for a missing key, so true means that the tutorial is still
    // to come.
    EXPECT_TRUE(store().getBool("TUTORIAL_CUSTOMER_LIST", true));
    session().tap(kAlbumButton);
    frames(20);
    EXPECT_TRUE(store().getBool("TUTORIAL_CUSTOMER_LIST", true)) << "not before the pages have landed";
    frames(kOpeningFrames);
    EXPECT_FALSE(store().getBool("TUTORIAL_CUSTOMER_LIST", true));
    run("restart hard");  // quit while it shows: the next opening has none
    passSplash();
    EXPECT_FALSE(store().getBool("TUTORIAL_CUSTOMER_LIST", true));
}

TEST_F(AlbumTest, ClosingGivesTheHudItsButtonsBack) {
    start();
    openAlbum();
    EXPECT_FALSE(UILayer::_mine->m_IsButtonEnable);
    session().tap(bf::Vec2(0, 148 - 568));
    frames(5);
    EXPECT_EQ(album(), nullptr);
    EXPECT_TRUE(UILayer::_mine->m_IsButtonEnable);
    // Depth testing must be off again once the album is gone, since it is shared drawing state
    // that would affect the office too.
    EXPECT_FALSE(bf::Director::shared().getDepthTest());
}

// The page turn's depth test goes with the album however it goes: a
// relaunch with the album open starts as a new process would, with the depth
// test off and the office's opaque pictures leaving out what they cover.
TEST_F(AlbumTest, ARelaunchWithTheAlbumOpenStartsWithTheDepthTestOff) {
    start();
    openAlbum();
    ASSERT_NE(album(), nullptr);
    EXPECT_TRUE(bf::Renderer::shared().depthTest());
    run("restart");
    passSplash();
    frames(60);
    EXPECT_EQ(album(), nullptr);
    EXPECT_FALSE(bf::Director::shared().getDepthTest());
    EXPECT_FALSE(bf::Renderer::shared().depthTest());
    run("dump stats");  // draws the office
    EXPECT_GT(bf::Renderer::shared().lastFrameStats().occluders, 0);
    EXPECT_GT(bf::Renderer::shared().lastFrameStats().occludedPixels, 0) << lastDump();
}

// These rules are static functions, so no game is launched.
TEST(AlbumRules, SlotsDescriptionsAndRates) {
    EXPECT_EQ(CustomerListLayer::TypeInSlot(1, 0), 0);
    // 7 * 4 + 0 = 28 is the last of the 29 types. The next slot is therefore empty and gives -1,
    // as does page 0, which holds the record instead of photos.
    EXPECT_EQ(CustomerListLayer::TypeInSlot(8, 0), 28);
    EXPECT_EQ(CustomerListLayer::TypeInSlot(8, 1), -1);
    EXPECT_EQ(CustomerListLayer::TypeInSlot(0, 0), -1);
    struct Height {
        int characters;
        float height;
    };
    // Each line adds 40, and a new one is counted as soon as 18 characters are reached: 17 / 18 +
    // 1 = 1 line, 18 / 18 + 1 = 2 lines, 36 / 18 + 1 = 3 lines. An empty text keeps one line.
    for (Height h : {Height{0, 40}, Height{17, 40}, Height{18, 80}, Height{36, 120}})
        EXPECT_FLOAT_EQ(CustomerProfileLayer::DescriptionHeight(h.characters), h.height) << h.characters;
    EXPECT_EQ(CustomerProfileLayer::SuccessRate(0, 0), 0);
    // Collections come first, appearances second; 100 / 3 loses its fraction.
    EXPECT_EQ(CustomerProfileLayer::SuccessRate(1, 3), 33);
}

}  // namespace
