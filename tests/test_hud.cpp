// The HUD over the office: funds and target labels, the money limits, the
// territory-list badge, the repayment count-up, the advertising button and
// the office/town switch with its full-screen ad counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "lending/TownScene.h"
#include "office_fixture.h"
#include "state/SaveData.h"

using namespace bf;

namespace {
// Occurrences of `key` in the call log.
int CountCalls(const std::string& log, const std::string& key) {
    int n = 0;
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) ++n;
    return n;
}
}  // namespace

class HudTest : public OfficeTest {
protected:
    std::string calls() {
        run("dump calls");
        return lastDump();
    }
};

TEST_F(HudTest, HeaderShowsFundsTargetAndTerritory) {
    enterOffice(1234567);
    EXPECT_TRUE(showsText("1,234,567円"));
    EXPECT_TRUE(showsText("1,500,000円"));
    EXPECT_TRUE(showsText("軍資金"));
    EXPECT_TRUE(showsText("目標金額"));
    EXPECT_TRUE(showsText("現在のシマ"));
    EXPECT_TRUE(showsText("秋葉原"));
    EXPECT_TRUE(showsText("秋葉原へ"));
    EXPECT_EQ(hud()->GetCurrentArea(), 0);
}

// The go-town disc is 196 points across: its caption, four letters at size
// 50 for 秋葉原 and 六本木, stays inside the disc's ring.
TEST_F(HudTest, GoTownCaptionStaysOnItsDisc) {
    for (int owned : {1, 6}) {
        SCOPED_TRACE(owned);
        preparePlayer(1000000, kTutorialFinishedState, [owned](bf::Store& s) {
            for (int i = 0; i < 6; ++i) s.setInt("KEY_MAP_LEVEL" + std::to_string(i), i < owned ? 1 : 0);
        });
        launch(false);
        passSplash();
        showOffice();
        const std::string caption = owned == 1 ? "秋葉原へ" : "六本木へ";
        bf::Label* label = nullptr;
        for (bf::Node* n : nodesOfType("Label"))
            if (static_cast<bf::Label*>(n)->getString() == caption) label = static_cast<bf::Label*>(n);
        ASSERT_NE(label, nullptr) << caption;
        bf::Node* disc = hud()->GetSceneSwitchButton();
        EXPECT_LE(label->getContentSize().width * label->getScale(), disc->getContentSize().width - 30) << caption;
        TearDown();
        SetUp();
    }
}

TEST_F(HudTest, MoneyAndLoansStayWithinTheLimits) {
    enterOffice();
    struct Case {
        long long in, stored;
        const char* shown;
    } cases[] = {
        {-5, 0, "0円"},
        {10000000000LL, 9999999999LL, "9,999,999,999円"},
        {9999999999LL, 9999999999LL, "9,999,999,999円"},
        {42, 42, "42円"},
    };
    for (const Case& c : cases) {
        hud()->MakeMoneyLabel(c.in);
        EXPECT_EQ(hud()->GetMoney(), c.stored) << c.in;
        EXPECT_EQ(money(), c.stored) << c.in;
        EXPECT_TRUE(showsText(c.shown)) << c.shown;
        hud()->MakeLoanLabel(c.in);
        EXPECT_EQ(loans(), c.stored) << c.in;
    }
}

TEST_F(HudTest, TerritoryListBadgeShowsAtTheTargetAndArmsTheReview) {
    enterOffice(1499999);
    ASSERT_NE(hud()->GetTownListBadge(), nullptr);
    EXPECT_FALSE(hud()->GetTownListBadge()->isVisible());
    EXPECT_FALSE(Singleton<SaveData>::GetInstance()->getReviewPopupMake());
    hud()->MakeMoneyLabel(1500000);
    EXPECT_TRUE(hud()->GetTownListBadge()->isVisible());
    EXPECT_TRUE(Singleton<SaveData>::GetInstance()->getReviewPopupMake());
}

TEST_F(HudTest, RepaymentCountsUpOverOneSecondAndASecondOneAddsTheRestAtOnce) {
    enterOffice(100000);
    hud()->SetReturnMoney(300000);
    EXPECT_EQ(hud()->GetFunds(), 400000);
    frames(1);
    EXPECT_EQ(hud()->GetMoney(), 105000);
    EXPECT_EQ(hud()->GetFunds(), 400000);
    frames(10);
    EXPECT_EQ(hud()->GetMoney(), 155000);
    // A second repayment lands the first one's remainder at once.
    hud()->SetReturnMoney(60000);
    EXPECT_EQ(hud()->GetMoney(), 400000);
    EXPECT_EQ(hud()->GetReturnMoney(), 60000);
    wait(1.2f);
    EXPECT_EQ(hud()->GetMoney(), 460000);
    EXPECT_EQ(hud()->GetReturnMoney(), 0);
    EXPECT_EQ(money(), 460000);
    // Completing at once puts everything in money.
    hud()->SetReturnMoney(7000);
    hud()->FinishReturnMoneyAnime();
    EXPECT_EQ(hud()->GetMoney(), 467000);
    EXPECT_EQ(hud()->GetReturnMoney(), 0);
}

TEST_F(HudTest, PublicityExplainsTheWaitAndAPostStartsABurst) {
    enterOffice();
    const int64_t now = clock::now();
    struct Case {
        int ago;
        const char* text;
    } cases[] = {
        {3540, "「残り60秒でもう一度できます。」"},
        {3000, "「残り10分0秒でもう一度できます。」"},
        {1, "「残り59分59秒でもう一度できます。」"},
    };
    for (const Case& c : cases) {
        Singleton<SaveData>::GetInstance()->SetSNSPulicityTime(int(now - c.ago));
        hud()->GoPublicityListPushCallback(nullptr);
        EXPECT_NE(calls().find(c.text), std::string::npos) << c.text;
        run("answer ok");
    }
    // An hour later: the service chooser, then a post brings five visitors.
    Singleton<SaveData>::GetInstance()->SetSNSPulicityTime(int(now - 3600));
    OfficeScene::_continueCnt = 0;
    hud()->GoPublicityListPushCallback(nullptr);
    EXPECT_TRUE(DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::ServiceChooser));
    run("choose facebook");
    // The post names the record with the half-width yen sign (U+00A5) the
    // advertising text is written with, not the full-width ￥ of amounts.
    EXPECT_NE(calls().find("今までに回収した額は\u00a50："), std::string::npos) << calls();
    run("post success");
    // The office takes the five visitors on its next frame and announces the first.
    frames(1);
    EXPECT_EQ(UILayer::TakeAdvertisedVisitors(), 0);
    EXPECT_TRUE(office()->IsBurstPending());
    EXPECT_EQ(OfficeScene::_continueCnt, 4);
    EXPECT_TRUE(OfficeScene::_continue);
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetSNSPulicityTime(), int(clock::now()));
    OfficeScene::_continue = false;
    OfficeScene::_continueCnt = 0;
}

TEST_F(HudTest, FiftyLoansOnlyShowTheLimitAlert) {
    enterOffice();
    hud()->MakeLoanLabel(50);
    hud()->GoPublicityListPushCallback(nullptr);
    EXPECT_NE(calls().find("貸出人数が最大です！街へ回収に行きましょう。"), std::string::npos);
    EXPECT_FALSE(DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::ServiceChooser));
}

TEST_F(HudTest, EverySeventhSwitchShowsTheFullScreenAd) {
    enterOffice();
    const int start = UILayer::GetSceneChangeCount();
    int ads = 0;
    for (int i = 1; i <= 14; ++i) {
        UILayer* shown = UILayer::_mine;
        ASSERT_NE(shown, nullptr);
        if (shown->GetUIType() == UI_TYPE_OFFICE)
            shown->GoTownPushCallback(nullptr);
        else
            shown->BackOfficePushCallback(nullptr);
        wait(0.7f);
        closeAdCard();
        frames(2);
        if ((start + i) % 7 == 0) ++ads;
    }
    EXPECT_EQ(UILayer::GetSceneChangeCount(), start + 14);
    // Spot 1 is the scene-switch spot.
    EXPECT_EQ(CountCalls(calls(), "{\"name\":\"show\",\"args\":[\"602125\"]"), ads);
    EXPECT_GE(ads, 2);
}

// On every screen from 4:3 to 19.5:9 the header's pictures reach from the
// header bar up to the screen's top edge and the footer's from the screen's
// bottom edge up to the footer panel, in the office and in the town: no
// empty band shows above the header or between the footer and the banner.
TEST_F(HudTest, HeaderAndFooterReachTheScreenEdgesOnEveryAspect) {
    struct Span {
        float y0, y1;
    };
    // The vertical span (centred points) of a node drawn across the whole width, if it is.
    auto fullWidthSpan = [](bf::Node* n, Span* out) {
        const bf::Size s = n->getContentSize();
        const bf::Vec2 a = bf::Director::shared().worldToCentred(n->convertToWorldSpace(bf::Vec2(0, 0)));
        const bf::Vec2 b = bf::Director::shared().worldToCentred(n->convertToWorldSpace(bf::Vec2(s.width, s.height)));
        const float half = bf::Director::shared().getVisibleSize().width * 0.5f;
        if (std::min(a.x, b.x) > -half + 0.5f || std::max(a.x, b.x) < half - 0.5f) return false;
        *out = {std::min(a.y, b.y), std::max(a.y, b.y)};
        return true;
    };
    // True when the full-width children of `layer` cover [from, to] without a gap.
    auto covers = [&](bf::Node* layer, float from, float to) {
        std::vector<Span> spans;
        for (bf::Node* c : layer->getChildren()) {
            Span s;
            if (c->isVisible() && fullWidthSpan(c, &s)) spans.push_back(s);
        }
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.y0 < b.y0; });
        float reached = from;
        for (const Span& s : spans)
            if (s.y0 <= reached + 0.5f) reached = std::max(reached, s.y1);
        return reached >= to - 0.5f;
    };
    for (int height : {853, 1136, 1386}) {
        for (const bool town : {false, true}) {
            SCOPED_TRACE(std::to_string(height) + (town ? " town" : " office"));
            windowHeight_ = height;
            enterOffice();
            if (town) {
                bf::Director::shared().replaceScene(TownScene::createScene());
                frames(3);
            }
            auto huds = nodesOfType("UILayer");
            ASSERT_EQ(huds.size(), 1u);
            auto* hud = static_cast<UILayer*>(huds[0]);
            const float top = bf::Director::shared().getVisibleSize().height * 0.5f;
            // From the header bar's lower edge (y 452 on the design) up, and
            // from the footer panel's upper edge (y -248) down; both layers
            // move inwards on squarer screens.
            EXPECT_TRUE(covers(hud->GetTopLayer(), 568 - 116 + hud->GetTopLayer()->getPositionY(), top));
            EXPECT_TRUE(covers(hud->GetBottomLayer(), -top, -248 + hud->GetBottomLayer()->getPositionY()));
            TearDown();
            SetUp();
        }
    }
}

// Pictures of the office and the town at 4:3 and 19.5:9 (hud_office_*.png,
// hud_town_*.png), for review; runs only when BF_SCREENSHOT_DIR is set.
TEST_F(HudTest, ScreenshotsForReview) {
    const char* dir = std::getenv("BF_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set BF_SCREENSHOT_DIR to write the pictures";
    for (const auto& [height, suffix] : {std::pair<int, const char*>(853, "4x3"), {1386, "19_5x9"}}) {
        windowHeight_ = height;
        enterOffice(1000000, 10, true);
        wait(1.0f);
        run(std::string("screenshot ") + dir + "/hud_office_" + suffix + ".png");
        bf::Director::shared().replaceScene(TownScene::createScene());
        wait(1.0f);
        run(std::string("screenshot ") + dir + "/hud_town_" + suffix + ".png");
        TearDown();
        SetUp();
    }
}
