// The territory list played through the real game: the opening event with
// its count-in and the tutorial-mode list, buying every territory and the
// ending at exactly the price, the daily return at the calendar's edges, and
// investing up to Lv.MAX.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "engine/ui/widgets.h"
#include "office/EventScene.h"
#include "platform/DesktopActivity.h"
#include "territory_fixture.h"

using namespace bf;

namespace {
long long Price(int index) { return Popup_MapBuy::kPrice[index]; }
}  // namespace

// The opening event: three lines, ¥1,000,000 counted in, the list in tutorial
// mode whose close button does nothing, and territory 0 bought for ¥500,000.
TEST_F(TerritoryTest, OpeningEventCountsInTheFundsAndSellsTheFirstTerritory) {
    enterWith(700000, 3);
    Director::shared().replaceScene(EventScene::createScene());
    frames(2);
    auto events = nodesOfType("EventScene");
    ASSERT_EQ(events.size(), 1u);
    auto* event = static_cast<EventScene*>(events[0]);
    for (int i = 0; i < kMapAreaCount; ++i) EXPECT_EQ(Singleton<MapData>::GetInstance()->GetMapLevel(i), 0);
    EXPECT_EQ(money(), 0) << "the event starts the player at 0";

    for (int line = 0; line < EventScene::kLineCount; ++line) {
        for (int i = 0; i < 120 && event->GetLineIndex() < line; ++i) frames(1);
        ASSERT_EQ(event->GetLineIndex(), line);
        frames(2);
        EXPECT_EQ(event->GetSecretary()->window->text, EventScene::kLines[line]);
        if (line == 2) {
            wait(1.2f);
            EXPECT_EQ(event->GetHud()->GetMoney(), 1000000);
            EXPECT_EQ(money(), 1000000);
        }
        readLine();
    }
    frames(31);
    MapListLayer* l = list();
    ASSERT_NE(l, nullptr);
    readTutorialLines();  // this store's tutorial is over: the list explains itself first
    EXPECT_TRUE(l->IsTutorialMode());
    EXPECT_EQ(l->GetOwnedCount(), 0);
    EXPECT_EQ(money(), 1000000) << "exactly the starting funds";
    EXPECT_EQ(l->GetCloseMenu()->getColor(), Color3B(166, 166, 166));
    // The tint reaches the pictures the player sees, the pressed one too.
    MenuItemImage* close = l->GetCloseButton();
    EXPECT_EQ(close->getNormalImage()->getDisplayedColor(), Color3B(166, 166, 166));
    EXPECT_EQ(close->getSelectedImage()->getDisplayedColor(), Color3B(166, 166, 166));
    tapNode(l->GetCloseButton());
    wait(0.5f);
    ASSERT_EQ(list(), l) << "the close button is inert in tutorial mode";
    EXPECT_FALSE(l->IsPurchased());

    tapNode(l->GetBuyButton());
    frames(1);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->GetConfirmText(), "このシマを買い上げる");
    EXPECT_TRUE(showsText("￥500,000"));
    confirmPopup();
    EXPECT_TRUE(l->IsPurchased());
    EXPECT_EQ(money(), 500000);
    EXPECT_EQ(Singleton<MapData>::GetInstance()->GetMapLevel(0), 1);
    wait(3.0f);
    EXPECT_FALSE(nodesOfType("StoryScene").empty()) << "chapter 1 follows the purchase";
}

// Territories 1 … 5 and the ending: exactly the price succeeds and leaves
// ¥0; one yen short is refused with the secretary's alert and changes nothing.
TEST_F(TerritoryTest, EveryPurchaseAtExactlyThePriceAndOneYenShort) {
    for (int target = 1; target <= Popup_MapBuy::kEndingIndex; ++target) {
        for (const bool short1 : {false, true}) {
            SCOPED_TRACE("target " + std::to_string(target) + (short1 ? " one yen short" : " exact"));
            const long long funds = Price(target) - (short1 ? 1 : 0);
            enterWith(funds, target);
            openList();
            EXPECT_EQ(list()->GetOwnedCount(), target);
            buyNext();
            MapData* map = Singleton<MapData>::GetInstance();
            const bool ending = target == Popup_MapBuy::kEndingIndex;
            if (short1) {
                run("dump calls");
                EXPECT_NE(lastDump().find("軍資金が足りません！お金を稼いでから購入しましょう！"), std::string::npos);
                run("answer ok");
                EXPECT_EQ(money(), funds);
                if (!ending) EXPECT_EQ(map->GetMapLevel(target), 0);
                EXPECT_FALSE(Singleton<SaveData>::GetInstance()->GetCleard());
                ASSERT_NE(list(), nullptr) << "the list stays open";
                EXPECT_EQ(popup(), nullptr);
            } else {
                EXPECT_EQ(money(), 0);
                if (ending)
                    EXPECT_TRUE(Singleton<SaveData>::GetInstance()->GetCleard());
                else
                    EXPECT_EQ(map->GetMapLevel(target), 1);
            }
            TearDown();
            SetUp();
        }
    }
}

// The rule of the daily return at the edges of the local calendar, driven by
// collecting through the panel and moving the wall clock.
TEST_F(TerritoryTest, DailyReturnAtTheCalendarEdges) {
    struct Case {
        const char* what;
        int64_t collect, check;
        bool available;
    };
    const Case cases[] = {
        {"16:59 then 17:00", Local(2027, 3, 10, 16, 59), Local(2027, 3, 10, 17, 0), true},
        {"17:30 then 23:59", Local(2027, 3, 10, 17, 30), Local(2027, 3, 10, 23, 59), false},
        {"17:30 then 00:00", Local(2027, 3, 10, 17, 30), Local(2027, 3, 11, 0, 0), true},
        {"the 31st then the 1st", Local(2027, 3, 31, 18, 0), Local(2027, 4, 1, 0, 0), true},
        {"31 December then 1 January", Local(2027, 12, 31, 18, 0), Local(2028, 1, 1, 0, 0), true},
        {"clock set back a day", Local(2027, 4, 1, 18, 0), Local(2027, 3, 31, 20, 0), false},
        {"clock set back a year", Local(2028, 1, 1, 9, 0), Local(2027, 12, 31, 20, 0), false},
        {"after 2038: 17:30 then 23:59", Local(2040, 3, 10, 17, 30), Local(2040, 3, 10, 23, 59), false},
        {"after 2038: 17:30 then 00:00", Local(2040, 3, 10, 17, 30), Local(2040, 3, 11, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enterWith(0, 1, 1, c.collect);
        openList();
        run("clock " + std::to_string(c.collect));
        MapContents* panel = list()->GetPanel(0);
        ASSERT_TRUE(panel->GetReturnButton()->isEnabled()) << "never collected: available at once";
        tapNode(panel->GetReturnButton());
        frames(2);
        EXPECT_EQ(money(), MapContents::kReturn[0][1]);
        EXPECT_NEAR(double(store().getInt64("KEY_MAP_RETURN0")), double(c.collect), 2.0);
        EXPECT_FALSE(panel->GetReturnButton()->isEnabled());
        run("clock " + std::to_string(c.check));
        frames(8);
        EXPECT_EQ(panel->GetReturnButton()->isEnabled(), c.available);
        tapNode(panel->GetReturnButton());
        frames(2);
        EXPECT_EQ(money(), MapContents::kReturn[0][1] * (c.available ? 2 : 1));
        TearDown();
        SetUp();
    }
}

// The list's label counts a collection up over about a second; the store
// holds the new amount at once, in one commit with the collection's time and
// the totals.
TEST_F(TerritoryTest, CollectionCountsTheLabelWhileTheStoreHoldsTheResult) {
    enterWith(100000, 3, 4);
    openList();
    MapContents* panel = list()->GetPanel(2);
    int commits = 0;
    store().setFlushListener([&commits] { ++commits; });
    tapNode(panel->GetReturnButton());
    frames(1);
    store().setFlushListener(nullptr);
    EXPECT_EQ(commits, 1);
    const long long paid = MapContents::kReturn[2][4];
    EXPECT_EQ(money(), 100000 + paid);
    EXPECT_EQ(store().getInt("KEY_TOTAL_RETURN_NUM"), 1);
    EXPECT_GT(store().getInt64("KEY_MAP_RETURN2"), 0);
    frames(10);
    EXPECT_GT(list()->GetShownMoney(), 100000);
    EXPECT_LT(list()->GetShownMoney(), 100000 + paid);
    wait(1.2f);
    EXPECT_EQ(list()->GetShownMoney(), 100000 + paid);
    EXPECT_EQ(list()->GetMoneyLabel()->getString(),
              "￥" + Singleton<Common>::GetInstance()->toStringWithAddComma(100000 + paid));
}

// Investing from Lv.1 to Lv.MAX with exactly the sum of the costs.
TEST_F(TerritoryTest, InvestingFromLevelOneToMaxWithExactlyTheCost) {
    long long total = 0;
    for (int level = 1; level < MapContents::kMaxLevel; ++level) total += MapContents::InvestCost(0, level);
    enterWith(total, 1);
    openList();
    MapContents* panel = list()->GetPanel(0);
    for (int level = 1; level < MapContents::kMaxLevel; ++level) {
        SCOPED_TRACE("from Lv." + std::to_string(level));
        tapNode(panel->GetInvestButton());
        frames(1);
        ASSERT_NE(popup(), nullptr);
        const std::string cost =
            Singleton<Common>::GetInstance()->toStringWithAddComma(MapContents::InvestCost(0, level));
        EXPECT_EQ(popup()->GetConfirmText(), "￥" + cost + "を投資");
        confirmPopup();
        EXPECT_EQ(Singleton<MapData>::GetInstance()->GetMapLevel(0), level + 1);
        wait(1.2f);
    }
    EXPECT_EQ(money(), 0);
    EXPECT_EQ(list()->GetShownMoney(), 0);
    EXPECT_EQ(panel->GetTitleLabel()->getString(), "【秋葉原 Lv.MAX】");
    EXPECT_FALSE(panel->GetInvestMenu()->isVisible());
    EXPECT_EQ(panel->GetReturnLabel()->getString(), "￥560,000 : 毎日 17時");
}

TEST_F(TerritoryTest, InvestingWithoutTheMoneyIsRefused) {
    enterWith(39999, 1);
    openList();
    tapNode(list()->GetPanel(0)->GetInvestButton());
    frames(1);
    confirmPopup();
    run("dump calls");
    EXPECT_NE(lastDump().find("軍資金が足りません！お金を稼いでから投資をしましょう！"), std::string::npos);
    EXPECT_EQ(money(), 39999);
    EXPECT_EQ(Singleton<MapData>::GetInstance()->GetMapLevel(0), 1);
}

// The pop-up's three offers.
TEST_F(TerritoryTest, PopupOffers) {
    enterWith(0, 3, 4);
    Singleton<MapData>::GetInstance()->SetMapLevel(2, 4);
    openList();
    struct Case {
        int index;
        const char* confirm;
        const char* shown[3];
    };
    const Case cases[] = {
        {2, "￥280,000を投資", {"￥440,000/24時間", "￥560,000/24時間", "【渋谷 Lv.4】"}},
        {3, "このシマを買い上げる", {"￥15,000,000", "【????????】", "???????"}},
        {6, "エンディングを見に行く", {"￥1,000,000,000", "【エンディング】", "???????"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Popup_MapBuy* p = Popup_MapBuy::create(c.index);
        list()->addChild(p, 20);
        wait(0.6f);
        EXPECT_EQ(p->GetConfirmText(), c.confirm);
        for (const char* text : c.shown) EXPECT_TRUE(showsText(text)) << text;
        cancelPopup();
        EXPECT_TRUE(p->finished);
        EXPECT_FALSE(p->accepted);
        p->removeFromParent();
        frames(1);
    }
}

// The close button closes the list and gives the HUD its buttons back; the
// list's view is 800 points tall at 16:9.
TEST_F(TerritoryTest, CloseButtonClosesTheList) {
    enterWith(0, 1);
    openList();
    EXPECT_FLOAT_EQ(MapListLayer::GetViewHeight(), 800.0f);
    EXPECT_FALSE(hud()->m_IsButtonEnable);
    tapNode(list()->GetCloseButton());
    wait(0.6f);
    EXPECT_EQ(list(), nullptr);
    EXPECT_TRUE(hud()->m_IsButtonEnable);
}

// With BF_SCREENSHOT_DIR set, writes the territory screens at 16:9, 4:3 and
// 19.5:9: the list in tutorial mode (the opening event), the list with three
// territories owned, a purchase pop-up, an investment pop-up and the event
// scene's first line.
TEST_F(TerritoryTest, ScreenshotsForReview) {
    const char* dir = std::getenv("BF_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "BF_SCREENSHOT_DIR not set";
    struct Screen {
        const char* suffix;
        int width, height;
    };
    for (const Screen& screen : {Screen{"", 640, 1136}, Screen{"_4x3", 640, 853}, Screen{"_19x9", 640, 1386}}) {
        SCOPED_TRACE(screen.suffix);
        windowWidth_ = screen.width;
        windowHeight_ = screen.height;
        useGL_ = true;
        const std::string base = std::string(dir) + "/";
        std::string error;
        auto shot = [&](const std::string& name) {
            EXPECT_TRUE(session().screenshot(base + name + screen.suffix + ".png", &error)) << error;
        };

        enterWith(0, 3, 1);
        Director::shared().replaceScene(EventScene::createScene());
        frames(2);
        auto* event = static_cast<EventScene*>(nodesOfType("EventScene")[0]);
        for (int i = 0; i < 120 && event->GetLineIndex() < 0; ++i) frames(1);
        wait(3.0f);
        shot("event_scene");
        for (int line = 0; line < EventScene::kLineCount; ++line) {
            readLine();
            wait(1.2f);
        }
        wait(0.5f);
        shot("territory_list_tutorial");
        TearDown();
        SetUp();

        windowWidth_ = screen.width;
        windowHeight_ = screen.height;
        useGL_ = true;
        enterWith(12345000, 3, 4, Local(2027, 3, 10, 18, 0),
                  [](bf::Store& s) { s.setInt("KEY_MAP_RETURN1", int(Local(2027, 3, 10, 17, 30))); });
        openList();
        wait(0.5f);
        shot("territory_list_three_owned");
        tapNode(list()->GetPanel(1)->GetInvestButton());
        wait(0.8f);
        shot("territory_invest_popup");
        cancelPopup();
        scrollToBottom(1);
        tapNode(list()->GetBuyButton());
        wait(0.8f);
        shot("territory_purchase_popup");
        TearDown();
        SetUp();
    }
}

// The list opens on its first card whole: the top of the container (the
// first card's top edge) is the window's top edge, and the card's title lies
// below the list's header.
TEST_F(TerritoryTest, TheListOpensWithTheFirstCardWhole) {
    for (int height : {853, 1136, 1386}) {
        SCOPED_TRACE(height);
        TearDown();
        SetUp();
        windowHeight_ = height;
        enterWith(1000000, 1);
        openList();
        MapListLayer* l = list();
        ASSERT_NE(l, nullptr);
        wait(1.0f);
        auto top = [](bf::Node* n) {
            return bf::Director::shared()
                .worldToCentred(n->convertToWorldSpace(bf::Vec2(0, n->getContentSize().height)))
                .y;
        };
        auto bottom = [](bf::Node* n) {
            return bf::Director::shared().worldToCentred(n->convertToWorldSpace(bf::Vec2(0, 0))).y;
        };
        MapContents* first = l->GetPanel(0);
        ASSERT_NE(first, nullptr);
        const float headerBottom = bottom(l->GetHeader());
        const float viewTop = top(l->GetScrollView());
        EXPECT_NEAR(top(l->GetScrollView()->getContainer()), viewTop, 0.5f);
        EXPECT_LE(top(first->GetTitleLabel()), std::min(headerBottom, viewTop) + 0.5f);
    }
}
