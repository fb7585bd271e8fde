// The settings sheet over the office HUD: its window on short and tall
// screens, the volumes kept across a normal exit, the push switch's two
// wordings, the how-to pages and the story list as sub-screens, the record
// share and the review page.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/text/label.h"
#include "engine/ui/widgets.h"
#include "office/SettingLayer.h"
#include "office_fixture.h"
#include "state/SoundManager.h"
#include "story/HowtoLayer.h"
#include "story/StoryListLayer.h"
#include "ui/ScreenAspect.h"

namespace {

int Count(const std::string& text, const std::string& key) {
    int n = 0;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) ++n;
    return n;
}

// A node's centre in centred design points.
bf::Vec2 CentredCentre(bf::Node* n) {
    const bf::Size s = n->getContentSize();
    return bf::Director::shared().worldToCentred(n->convertToWorldSpace(bf::Vec2(s.width * 0.5f, s.height * 0.5f)));
}

std::string At(const char* command, bf::Vec2 p) {
    return std::string(command) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
}

}  // namespace

class SettingsTest : public OfficeTest {
protected:
    SettingLayer* openSheet() {
        // The settings button of the HUD's footer, wherever the aspect put it.
        run("tap 170 " + std::to_string(-406 + hud()->GetBottomLayer()->getPositionY()));
        wait(0.5f);
        auto nodes = nodesOfType("SettingLayer");
        return nodes.empty() ? nullptr : static_cast<SettingLayer*>(nodes[0]);
    }
    // The row button of the sheet whose caption is `caption`.
    bf::Node* RowButton(const std::string& caption) {
        for (bf::Node* n : nodesOfType("Label"))
            if (static_cast<bf::Label*>(n)->getString() == caption) return n->getParent();
        ADD_FAILURE() << "no row " << caption;
        return scene();
    }
    std::string calls() {
        run("dump calls");
        return lastDump();
    }
    // Drags a slider's ball to its left or right end.
    void dragSliderToEnd(bf::Slider* slider, bool right) {
        const bf::Vec2 ball = CentredCentre(slider->getBallRenderer());
        const float half = slider->getContentSize().width * 0.5f;
        const bf::Vec2 centre = CentredCentre(slider);
        const bf::Vec2 end(centre.x + (right ? half + 40 : -half - 40), centre.y);
        run(At("press", ball));
        run(At("move", bf::Vec2((ball.x + end.x) * 0.5f, ball.y)));
        run(At("move", end));
        run(At("release", end));
    }
};

TEST_F(SettingsTest, OpensFromTheHudAndClosesWithOnePress) {
    enterOffice();
    SettingLayer* sheet = openSheet();
    ASSERT_NE(sheet, nullptr) << tree();
    EXPECT_FLOAT_EQ(sheet->getPositionY(), SettingLayer::kRestY);
    EXPECT_TRUE(showsText("設定"));
    EXPECT_TRUE(showsText("遊び方を見る"));
    EXPECT_TRUE(showsText("ストーリーを見る"));
    EXPECT_TRUE(showsText("友達に教える"));
    std::string log = calls();
    EXPECT_NE(log.find("\"Setting\",\"Enter\",\"Setting\",1"), std::string::npos) << log;
    EXPECT_NE(log.find("HideHeaderAd"), std::string::npos);
    // The sheet shows its top first.
    EXPECT_EQ(sheet->getScrollView()->getContentOffset().y, sheet->getScrollView()->minContainerOffset().y);

    const bf::Vec2 close = CentredCentre(sheet->getFooter());
    run(At("tap", close));
    run(At("tap", close));  // the second press finds the sheet on its way out
    wait(0.6f);
    EXPECT_TRUE(nodesOfType("SettingLayer").empty());
    EXPECT_EQ(Count(calls(), "\"name\":\"ShowHeaderAd\",\"args\":[0]"), 2);  // the office's, then the sheet's
    // The office below reacts again.
    EXPECT_TRUE(hud()->m_IsButtonEnable);
}

// The window is 720 points on the design's aspect and taller screens and
// shrinks with the screen on squarer ones; the close button stays clear of
// the footer banner and the title inside the screen.
TEST_F(SettingsTest, WindowShrinksOnShortScreens) {
    struct Case {
        int height;
        float window;
    } cases[] = {{853, 720.0f * (853.0f / 640.0f) / 1.775f}, {1136, 720}, {1386, 720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        TearDown();
        SetUp();
        windowHeight_ = c.height;
        enterOffice();
        SettingLayer* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_NEAR(sheet->getScrollView()->getViewSize().height, c.window, 0.5f);
        EXPECT_NEAR(sheet->getHeader()->getPositionY(), c.window * 0.5f + 60, 0.5f);
        EXPECT_NEAR(sheet->getFooter()->getPositionY(), -c.window * 0.5f - 60, 0.5f);

        const float half = bf::Director::shared().getVisibleSize().height * 0.5f;
        const bf::Vec2 close = CentredCentre(sheet->getFooter());
        EXPECT_GE(close.y - 96 * 0.7f * 0.5f, -half + kFooterBannerSpace - 0.5f);
        EXPECT_LE(CentredCentre(sheet->getHeader()).y + 20, half);  // the title "設定" is on screen
        if (c.height >= 1136) EXPECT_FLOAT_EQ(sheet->getRestY(), SettingLayer::kRestY);
    }
}

// A volume is stored once its knob is let go: it survives a normal exit and a
// kill with the sheet still open.
TEST_F(SettingsTest, VolumesAtZeroAndHundredSurviveANormalExitAndAKill) {
    for (const char* relaunch : {"restart", "restart hard"}) {
        SCOPED_TRACE(relaunch);
        TearDown();
        SetUp();
        enterOffice();
        SettingLayer* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        dragSliderToEnd(sheet->getBgmSlider(), false);
        dragSliderToEnd(sheet->getSeSlider(), true);
        EXPECT_EQ(sheet->getBgmSlider()->getPercent(), 0);
        EXPECT_EQ(sheet->getSeSlider()->getPercent(), 100);
        EXPECT_FLOAT_EQ(Singleton<SoundManager>::GetInstance()->GetBGMVolume(), 0.0f);
        EXPECT_FLOAT_EQ(Singleton<SoundManager>::GetInstance()->GetSEVolume(), 1.0f);

        run(relaunch);
        passSplash();
        showOffice();
        EXPECT_FLOAT_EQ(Singleton<SoundManager>::GetInstance()->GetBGMVolume(), 0.0f);
        EXPECT_FLOAT_EQ(Singleton<SoundManager>::GetInstance()->GetSEVolume(), 1.0f);
        sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->getBgmSlider()->getPercent(), 0);
        EXPECT_EQ(sheet->getSeSlider()->getPercent(), 100);
    }
}

// The label always names what the next press does.
TEST_F(SettingsTest, PushSwitchNamesTheNextAction) {
    enterOffice();
    SettingLayer* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    SaveData* save = Singleton<SaveData>::GetInstance();
    ASSERT_TRUE(save->getPusuStateEnable());
    EXPECT_EQ(sheet->getPushLabel()->getString(), "プッシュを無効にする");

    auto* scroll = sheet->getScrollView();
    scroll->setContentOffset(scroll->maxContainerOffset());
    frames(1);
    run("tap-text プッシュを無効にする");
    EXPECT_FALSE(save->getPusuStateEnable());
    EXPECT_FALSE(DesktopActivity::shared().isPushReceiverEnabled());
    EXPECT_EQ(sheet->getPushLabel()->getString(), "プッシュ通知を有効にする");
    std::string log = calls();
    EXPECT_NE(log.find("{\"name\":\"setPushRecieverEnable\",\"args\":[false]}"), std::string::npos);

    run("tap-text プッシュ通知を有効にする");
    EXPECT_TRUE(save->getPusuStateEnable());
    EXPECT_EQ(sheet->getPushLabel()->getString(), "プッシュ通知を無効にする");

    // Opened with push off, the sheet offers to switch it on.
    run("tap-text プッシュ通知を無効にする");
    sheet->closeButtonCallback(nullptr);
    wait(1.0f);  // gone, and the taps that closed it are over
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getPushLabel()->getString(), "プッシュを有効にする");
}

TEST_F(SettingsTest, ShareSendsTheRecordAndReportsTheResult) {
    preparePlayer(1000000, kTutorialFinishedState, [](bf::Store& s) {
        s.setInt("KEY_TOTAL_RETURN_MONEY_ABOVE", 12);
        s.setInt("KEY_TOTAL_RETURN_MONEY_BELOW", 34567);
    });
    launch(false);
    passSplash();
    showOffice();
    ASSERT_NE(openSheet(), nullptr);
    struct Case {
        const char* service;
        const char* result;
        const char* alert;
        const char* event;  // analytics label, or null
    } cases[] = {
        {"twitter", "success", "シェアに成功しました！", "twitter"},
        {"facebook", "fail", "投稿に失敗しました", nullptr},
        {"facebook", "cancel", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " " + c.result);
        DesktopActivity::shared().clearAll();
        run("tap-text 友達に教える");
        run(std::string("choose ") + c.service);
        const std::string log = calls();
        EXPECT_NE(log.find("今までに回収した額は¥1,234,567：弱い奴らに金を貸して成り上がれ！"), std::string::npos)
            << log;
        EXPECT_NE(log.find("zor_twitter_app.jpg"), std::string::npos);
        run(std::string("post ") + c.result);
        if (c.alert) {
            EXPECT_TRUE(showsText(c.alert));
            run("answer ok");
        }
        const std::string after = calls();
        EXPECT_EQ(Count(after, "\"Setting\",\"share\""), c.event ? 1 : 0);
    }
    EXPECT_EQ(money(), 1000000);  // sharing the record pays nothing
}

TEST_F(SettingsTest, ServiceWithoutANameStillShowsSuccessButSendsNoEvent) {
    enterOffice();
    SuccessPost(3);
    const std::string log = calls();
    EXPECT_EQ(Count(log, "シェアに成功しました！"), 1);
    EXPECT_EQ(Count(log, "\"Setting\",\"share\""), 0);
}

TEST_F(SettingsTest, ReviewButtonOpensTheMakersPage) {
    enterOffice();
    ASSERT_NE(openSheet(), nullptr);
    run("tap-text レビューを書く");
    EXPECT_NE(calls().find("{\"name\":\"ShowMarketReview\",\"args\":[\"https://"), std::string::npos);
}

TEST_F(SettingsTest, HowtoPagesOpenOnceAndKeepTheSheetStill) {
    enterOffice();
    SettingLayer* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->TutorialButtonCallback(nullptr);
    sheet->TutorialButtonCallback(nullptr);
    EXPECT_EQ(nodesOfType("HowtoLayer").size(), 1u);
    HowtoLayer* howto = sheet->getHowtoLayer();
    ASSERT_NE(howto, nullptr);
    EXPECT_FALSE(sheet->getScrollView()->isTouchEnabled());
    EXPECT_FALSE(sheet->getBgmSlider()->isEnabled());

    // Opening: page 0 with its title, explanation and the first dot lit.
    EXPECT_TRUE(showsText("顧客訪問"));
    EXPECT_EQ(howto->getTextLabel()->getString(),
              "PCをタップしてメールを送ると顧客が来訪します。\nまた、宣伝したりSNSでシェアすると連続で来訪します。");
    EXPECT_FLOAT_EQ(howto->getDotAlpha(0), 1.0f);
    for (int i = 1; i < HowtoLayer::kPageCount; ++i) EXPECT_FLOAT_EQ(howto->getDotAlpha(i), 0.5f);

    // Taps beside the pages reach nothing under them (the review button).
    run("tap 0 -235");
    run("tap -300 -170");
    EXPECT_EQ(Count(calls(), "ShowMarketReview"), 0);

    // Swiping to the last page.
    for (int i = 0; i < 3; ++i) {
        const bf::Vec2 c = CentredCentre(howto->getPageView());
        run(At("press", bf::Vec2(c.x + 150, c.y)));
        run(At("move", bf::Vec2(c.x + 50, c.y)));
        run(At("move", bf::Vec2(c.x - 100, c.y)));
        run(At("release", bf::Vec2(c.x - 100, c.y)));
        wait(0.5f);
    }
    EXPECT_EQ(howto->getShownPage(), 3);
    EXPECT_TRUE(showsText("顧客の返済拒否"));
    EXPECT_FLOAT_EQ(howto->getDotAlpha(3), 1.0f);
    EXPECT_FLOAT_EQ(howto->getDotAlpha(0), 0.5f);

    // Close: the sheet removes the pages in its next frame and is free again.
    howto->closeButtonCallback();
    frames(2);
    EXPECT_EQ(sheet->getHowtoLayer(), nullptr);
    EXPECT_TRUE(nodesOfType("HowtoLayer").empty());
    EXPECT_TRUE(sheet->getScrollView()->isTouchEnabled());
    EXPECT_TRUE(sheet->getSeSlider()->isEnabled());
}

// A touch that goes down on one row and is lifted on another is a scroll of
// the sheet, not a press: neither row opens anything, at every aspect (on
// the squarer screen, where the sheet is taller than its window, the sheet
// moves). A plain tap still opens.
TEST_F(SettingsTest, DragFromOneRowToAnotherOpensNothing) {
    struct Case {
        int height;
        const char* from;       // a row in the window (on 4:3 the footer covers 友達に教える)
        const char* opensFrom;  // what a tap on the `from` row records
    } cases[] = {{853, "ストーリーを見る", nullptr},
                 {1136, "友達に教える", "ShowSelectServiceTypeDialog"},
                 {1386, "友達に教える", "ShowSelectServiceTypeDialog"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        TearDown();
        SetUp();
        windowHeight_ = c.height;
        enterOffice();
        SettingLayer* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        DesktopActivity::shared().clearAll();
        const bf::Vec2 from = CentredCentre(RowButton(c.from));
        const bf::Vec2 howto = CentredCentre(RowButton("遊び方を見る"));
        run(At("press", from));
        run(At("move", bf::Vec2(from.x, from.y + 10)));
        run(At("move", bf::Vec2(from.x, (from.y + howto.y) * 0.5f)));
        run(At("move", howto));
        run(At("release", howto));
        wait(0.5f);
        EXPECT_EQ(sheet->getHowtoLayer(), nullptr);
        EXPECT_TRUE(nodesOfType("HowtoLayer").empty());
        EXPECT_EQ(sheet->getStoryListLayer(), nullptr);
        if (c.opensFrom) EXPECT_EQ(Count(calls(), c.opensFrom), 0);
        bf::ScrollView* list = sheet->getScrollView();
        if (c.height == 853) EXPECT_GT(list->getContentOffset().y, list->minContainerOffset().y) << "the sheet moved";

        list->setContentOffset(list->minContainerOffset());
        run(At("tap", CentredCentre(RowButton("遊び方を見る"))));
        wait(0.5f);
        EXPECT_NE(sheet->getHowtoLayer(), nullptr);
    }
}

// The desktop's page keys turn the how-to pages as a swipe does (title,
// text, dots, the page sound), stop at the first and last page, and leave the
// sheet below where it was.
TEST_F(SettingsTest, PageKeysTurnTheHowtoPages) {
    enterOffice();
    SettingLayer* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    run("tap-text 遊び方を見る");
    frames(2);
    HowtoLayer* howto = sheet->getHowtoLayer();
    ASSERT_NE(howto, nullptr) << tree();
    const float sheetOffset = sheet->getScrollView()->getContentOffset().y;
    struct Step {
        const char* key;
        int page;
        const char* title;
    } steps[] = {{"page-forward", 1, "顧客への貸出"},   {"page-forward", 2, "顧客への取り立て"},
                 {"page-forward", 3, "顧客の返済拒否"}, {"page-forward", 3, "顧客の返済拒否"},
                 {"page-back", 2, "顧客への取り立て"},  {"page-back", 1, "顧客への貸出"},
                 {"page-back", 0, "顧客訪問"},          {"page-back", 0, "顧客訪問"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.key) + " to " + std::to_string(step.page));
        run(std::string("key ") + step.key);
        wait(0.5f);
        EXPECT_EQ(howto->getShownPage(), step.page);
        EXPECT_EQ(howto->getPageView()->getCurrentPageIndex(), step.page);
        EXPECT_TRUE(showsText(step.title));
        for (int i = 0; i < HowtoLayer::kPageCount; ++i)
            EXPECT_FLOAT_EQ(howto->getDotAlpha(i), i == step.page ? 1.0f : 0.5f);
        EXPECT_FLOAT_EQ(sheet->getScrollView()->getContentOffset().y, sheetOffset);
    }
}

TEST_F(SettingsTest, StoryListOpensOverTheSheetAndCloses) {
    enterOffice();
    ASSERT_NE(openSheet(), nullptr);
    run("tap-text ストーリーを見る");
    SettingLayer* sheet = static_cast<SettingLayer*>(nodesOfType("SettingLayer")[0]);
    ASSERT_NE(sheet->getStoryListLayer(), nullptr);
    EXPECT_TRUE(showsText("【Story-00】\nオープニング"));
    run("tap-text キャンセル");
    frames(2);
    EXPECT_EQ(sheet->getStoryListLayer(), nullptr);
    EXPECT_TRUE(sheet->getScrollView()->isTouchEnabled());
}

// Pictures of the sheet at three aspects and of each how-to page, for review;
// runs only when BF_SCREENSHOT_DIR is set (the review_screenshots target).
TEST_F(SettingsTest, ScreenshotsForReview) {
    const char* dir = std::getenv("BF_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set BF_SCREENSHOT_DIR to write the pictures";
    struct Size {
        int height;
        const char* suffix;
    } sizes[] = {{1136, ""}, {853, "_4x3"}, {1386, "_19_5x9"}};
    std::string error;
    for (const Size& size : sizes) {
        TearDown();
        SetUp();
        windowHeight_ = size.height;
        enterOffice(1000000, kTutorialFinishedState, true);
        SettingLayer* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        const std::string base = std::string(dir) + "/settings";
        EXPECT_TRUE(session().screenshot(base + size.suffix + ".png", &error)) << error;
        auto* scroll = sheet->getScrollView();
        scroll->setContentOffset(scroll->maxContainerOffset());
        frames(2);
        EXPECT_TRUE(session().screenshot(base + "_scrolled" + size.suffix + ".png", &error)) << error;

        sheet->TutorialButtonCallback(nullptr);
        frames(2);
        HowtoLayer* howto = sheet->getHowtoLayer();
        ASSERT_NE(howto, nullptr);
        for (int page = 0; page < HowtoLayer::kPageCount; ++page) {
            howto->getPageView()->scrollToPage(page);
            wait(0.5f);
            EXPECT_TRUE(session().screenshot(
                std::string(dir) + "/howto_" + std::to_string(page + 1) + size.suffix + ".png", &error))
                << error;
        }
    }
}

// Every row of the sheet can be brought into the window, and the window
// shows that there is more: at the top the down mark shows and the scroll
// bar's thumb sits at the top; a drag in the window's margin or the page
// keys scroll down until the push switch lies whole above the footer, the
// mark goes and the thumb reaches the bottom.
TEST_F(SettingsTest, EveryRowCanBeScrolledIntoTheWindowAndTheWindowShowsThereIsMore) {
    for (bool byKeys : {false, true}) {
        for (int height : {853, 1136, 1386}) {
            SCOPED_TRACE(std::to_string(height) + (byKeys ? " keys" : " drag"));
            TearDown();
            SetUp();
            windowHeight_ = height;
            enterOffice();
            SettingLayer* sheet = openSheet();
            ASSERT_NE(sheet, nullptr);
            bf::ScrollView* scroll = sheet->getScrollView();
            const float window = scroll->getViewSize().height;
            const float footerTop =
                CentredCentre(sheet->getFooter()).y + sheet->getFooter()->getContentSize().height * 0.5f;
            bf::Node* pushRow = sheet->getPushLabel()->getParent();
            const float rowHalf = pushRow->getContentSize().height * 0.5f;
            ASSERT_LT(CentredCentre(pushRow).y - rowHalf, footerTop);  // below the window at first

            EXPECT_TRUE(sheet->getMoreBelowMark()->isVisible());
            EXPECT_NEAR(sheet->getThumbTop(), window - 12, 0.5f);
            if (byKeys) {
                for (int i = 0; i < 6; ++i) {
                    run("key page-forward");
                    wait(0.3f);
                }
            } else {
                // Up along the margin right of the rows, from above the footer.
                const bf::Vec2 from(280, footerTop + 60);
                run(At("press", from));
                for (int i = 1; i <= 8; ++i) run(At("move", bf::Vec2(from.x, from.y + 40.0f * i)));
                run(At("release", bf::Vec2(from.x, from.y + 320)));
                wait(1.0f);
            }
            EXPECT_FLOAT_EQ(scroll->getContentOffset().y, scroll->maxContainerOffset().y);
            EXPECT_GE(CentredCentre(pushRow).y - rowHalf, footerTop - 0.5f);
            EXPECT_FALSE(sheet->getMoreBelowMark()->isVisible());
            EXPECT_NEAR(sheet->getThumbBottom(), 46, 0.5f);
            EXPECT_EQ(sheet->getHowtoLayer(), nullptr);

            // Back up by keys: the mark returns.
            run("key page-back");
            wait(0.3f);
            EXPECT_LT(scroll->getContentOffset().y, scroll->maxContainerOffset().y);
            EXPECT_TRUE(sheet->getMoreBelowMark()->isVisible());
        }
    }
}
