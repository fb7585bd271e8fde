// test_ads.cpp - the ad points as a desktop player meets them: the game calls
// the full-screen spots at the 100th PC tap, the 7th office/town switch and
// the 5th finished collection exactly as before, but without an ad network
// nothing covers the screen and the next tap reaches the game; the old
// stand-in cards come back with the `ad-cards` command and the `--ad-cards`
// flag. The footer banner strip shows the game's hints, changes them over
// time and is hidden wherever the game hides the banner.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/automation/command_line.h"
#include "engine/scene/sprite.h"
#include "engine/ui/menu.h"
#include "office_fixture.h"
#include "platform/PlatformSettings.h"
#include "state/BannerHints.h"
#include "story/StoryScene.h"
#include "town_fixture.h"

namespace {

int CountOf(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

// The call-log entry of a full-screen ad of a spot.
std::string ShowCall(const char* spotId) { return std::string("{\"name\":\"show\",\"args\":[\"") + spotId + "\"]}"; }

const char* kSwitchSpot = PlatformSettings::kImobileSpotIds[0];
const char* kPcSpot = PlatformSettings::kImobileSpotIds[1];
const char* kCollectionSpot = PlatformSettings::kImobileSpotIds[2];

DesktopActivity& Activity() { return DesktopActivity::shared(); }

// Nothing of the activity lies over the game: no dialog, no card node.
void ExpectNothingCovers(bf::Session& session, const std::string& when) {
    EXPECT_EQ(Activity().openDialogCount(), 0u) << when;
    EXPECT_TRUE(session.findNodesOfType("PlatformDialog").empty()) << when;
}

// The image button of `root` whose normal picture is `image`.
bf::MenuItem* ButtonWithImage(bf::Node* root, const std::string& image) {
    for (bf::Node* c : root->getChildren()) {
        if (auto* item = dynamic_cast<bf::MenuItemSprite*>(c)) {
            auto* sprite = dynamic_cast<bf::Sprite*>(item->getNormalImage());
            if (sprite && sprite->getImageName() == image) return item;
        }
        if (bf::MenuItem* found = ButtonWithImage(c, image)) return found;
    }
    return nullptr;
}

int BannerHintIndex(const std::string& text) {
    for (int i = 0; i < kBannerHintCount; ++i)
        if (text == kBannerHints[i]) return i;
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The office: the 100th PC tap, the office/town switches
// ---------------------------------------------------------------------------

class AdOfficeTest : public OfficeTest {
protected:
    std::string calls() {
        run("dump calls");
        return lastDump();
    }
    long long mails() { return Singleton<SaveData>::GetInstance()->GetMailNum(); }
    // Taps the HUD's go-to-town or back-to-office button where the player sees it.
    void tapSwitchButton() {
        UILayer* shown = UILayer::_mine;
        ASSERT_NE(shown, nullptr);
        const bool inOffice = shown->GetUIType() == UI_TYPE_OFFICE;
        bf::MenuItem* button = ButtonWithImage(shown, inOffice ? "go_town.png" : "back_office.png");
        ASSERT_NE(button, nullptr) << tree();
        const bf::Vec2 p = session().centreOf(button);
        run("tap " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
    // The first tap count at which the next PC tap is the 100th: the taps
    // before it stand in for a long session (a fresh office brings its first
    // visitor only after 10 taps, so the last few taps are all the PC's).
    void comeNearTheHundredthTap(int tapsLeft) {
        OfficeScene::_pcTapCountInterstitial = OfficeScene::kPcTapAdInterval - tapsLeft;
    }
};

TEST_F(AdOfficeTest, TheHundredthPcTapCallsSpotTwoAndTheNextTapTypesAgain) {
    enterOffice();
    wait(1.0f);
    comeNearTheHundredthTap(3);
    const int before = CountOf(calls(), ShowCall(kPcSpot));
    run(kTapPc);
    run(kTapPc);
    EXPECT_EQ(CountOf(calls(), ShowCall(kPcSpot)), before) << "the 98th and 99th taps show no ad";
    run(kTapPc);  // the 100th
    EXPECT_EQ(CountOf(calls(), ShowCall(kPcSpot)), before + 1);
    ExpectNothingCovers(session(), "after the 100th tap");
    // The very next tap is the PC's: it sends one more mail.
    const long long sent = mails();
    run(kTapPc);
    EXPECT_EQ(mails(), sent + 1) << "the tap after the ad point was swallowed";
    ExpectNothingCovers(session(), "after the 101st tap");
}

TEST_F(AdOfficeTest, WithTheAdCardsOnTheHundredthTapShowsTheOldCardUntilClosed) {
    enterOffice();
    wait(1.0f);
    run("ad-cards on");
    comeNearTheHundredthTap(1);
    run(kTapPc);
    ASSERT_TRUE(Activity().isDialogOpen(DesktopActivity::DialogKind::FullScreenAd));
    EXPECT_TRUE(showsText("spot " + std::string(kPcSpot)));
    const long long sent = mails();
    run(kTapPc);
    EXPECT_EQ(mails(), sent) << "the card takes the touch";
    run("close-ad");
    ExpectNothingCovers(session(), "after close-ad");
    run("ad-cards off");
    comeNearTheHundredthTap(1);
    run(kTapPc);
    ExpectNothingCovers(session(), "with the cards off again");
}

TEST_F(AdOfficeTest, EverySeventhSwitchCallsSpotOneAndTheNextSwitchStillWorks) {
    enterOffice();
    wait(1.0f);
    for (int i = 1; i <= 8; ++i) {
        const int before = CountOf(calls(), ShowCall(kSwitchSpot));
        const int switches = UILayer::GetSceneChangeCount();
        tapSwitchButton();
        wait(1.0f);
        ASSERT_EQ(UILayer::GetSceneChangeCount(), switches + 1) << "switch " << i << " was not taken";
        const bool adPoint = UILayer::GetSceneChangeCount() % 7 == 0;
        EXPECT_EQ(CountOf(calls(), ShowCall(kSwitchSpot)), before + (adPoint ? 1 : 0)) << "switch " << i;
        ExpectNothingCovers(session(), "after switch " + std::to_string(i));
    }
    EXPECT_EQ(CountOf(calls(), ShowCall(kSwitchSpot)), 1);
}

// ---------------------------------------------------------------------------
// The town: the 5th finished collection
// ---------------------------------------------------------------------------

class AdTownTest : public TownTest {
protected:
    std::string calls() {
        run("dump calls");
        return lastDump();
    }
    // One refused debtor collected at once and the way back to the city.
    void collectOneRefusal() {
        ASSERT_GE(tapUntilRefusal(), 0) << "nobody refused";
        reachChoice();
        collect();
        run("tap 0 -340");  // 街に戻る
        frames(2);
        ASSERT_EQ(dialog(), nullptr);
    }
};

TEST_F(AdTownTest, TheFifthCollectionCallsSpotThreeAndTheNextWalkerAnswersATap) {
    std::vector<Loan> ledger;
    for (int slot = 0; slot < 50; ++slot) ledger.push_back({slot, 999, 100000, 0});
    prepareTown(ledger, 5000000);
    enterTown();
    // The collection counter runs for the whole process: finish collections
    // until the next one is a fifth.
    while ((ThreatenEvent::GetFinishCount() + 1) % ThreatenEvent::kCloseAdInterval != 0) {
        collectOneRefusal();
        if (HasFatalFailure()) return;
        ExpectNothingCovers(session(), "after a collection");
    }
    const int before = CountOf(calls(), ShowCall(kCollectionSpot));
    collectOneRefusal();
    if (HasFatalFailure()) return;
    EXPECT_EQ(CountOf(calls(), ShowCall(kCollectionSpot)), before + 1);
    ExpectNothingCovers(session(), "after the fifth collection");
    // The next due walker takes the next tap: it pays or refuses at once.
    frames(80);
    TownHuman* next = nullptr;
    for (TownHuman* h : walkers())
        if (h->isDue()) next = h;
    ASSERT_NE(next, nullptr);
    const size_t walking = walkers().size();
    tapWalker(next);
    frames(1);
    EXPECT_TRUE(dialog() != nullptr || walkers().size() < walking) << "the tap after the ad point was swallowed";
}

// ---------------------------------------------------------------------------
// The footer banner's hints
// ---------------------------------------------------------------------------

TEST_F(AdOfficeTest, TheBannerShowsAHintAndTheNextOneAfterAFewSeconds) {
    enterOffice();
    ASSERT_TRUE(Activity().isFooterBannerShown());
    const std::string first = Activity().footerBannerHint();
    const int index = BannerHintIndex(first);
    ASSERT_GE(index, 0) << "not one of the game's hints: " << first;
    EXPECT_TRUE(showsText(first)) << "the hint is not on screen";
    // The strip lies across the bottom of the screen, in the space every
    // screen keeps free for it.
    auto strips = nodesOfType("BannerHintStrip");
    ASSERT_EQ(strips.size(), 1u);
    const bf::Vec2 centre = session().centreOf(strips[0]);
    const bf::Size visible = bf::Director::shared().getVisibleSize();
    EXPECT_NEAR(centre.y, -visible.height / 2 + PlatformSettings::kFooterBannerHeight / 2, 1.0f);
    EXPECT_NEAR(strips[0]->getContentSize().width, visible.width, 0.5f);

    wait(PlatformSettings::kBannerHintSeconds + 0.5f);
    const std::string second = Activity().footerBannerHint();
    EXPECT_EQ(BannerHintIndex(second), (index + 1) % kBannerHintCount);
    EXPECT_TRUE(showsText(second));
    EXPECT_FALSE(showsText(first));
    // Round the list and back to the first.
    wait(PlatformSettings::kBannerHintSeconds * (kBannerHintCount - 1));
    EXPECT_EQ(Activity().footerBannerHint(), first);
}

// Every hint fits the strip: inside its width, below its brass edge, at most
// two lines, on the narrowest and the tallest screens alike.
TEST_F(AdOfficeTest, EveryHintFitsTheStrip) {
    enterOffice();
    auto strips = nodesOfType("BannerHintStrip");
    ASSERT_EQ(strips.size(), 1u);
    bf::Node* strip = strips[0];
    const bf::Vec2 stripLow = strip->convertToWorldSpace(bf::Vec2(0, 0));
    const bf::Vec2 stripHigh =
        strip->convertToWorldSpace(bf::Vec2(strip->getContentSize().width, strip->getContentSize().height));
    for (int i = 0; i < kBannerHintCount; ++i) {
        const std::string hint = Activity().footerBannerHint();
        bf::Label* label = nullptr;
        for (bf::Node* c : strip->getChildren())
            if (auto* l = dynamic_cast<bf::Label*>(c); l && l->getString() == hint) label = l;
        ASSERT_NE(label, nullptr) << hint;
        const bf::Size size = label->getContentSize();
        const bf::Vec2 low = label->convertToWorldSpace(bf::Vec2(0, 0));
        const bf::Vec2 high = label->convertToWorldSpace(bf::Vec2(size.width, size.height));
        EXPECT_GE(low.x, stripLow.x) << hint;
        EXPECT_LE(high.x, stripHigh.x) << hint;
        EXPECT_GE(low.y, stripLow.y) << hint;
        EXPECT_LE(high.y, stripHigh.y - 3) << hint << " reaches the brass edge";
        EXPECT_LE(size.height, 2 * 32.0f + 1) << hint << " takes more than two lines";
        wait(PlatformSettings::kBannerHintSeconds);
    }
}

TEST_F(AdOfficeTest, TheBannerIsHiddenDuringAStoryAndGoesOnWithTheNextHintAfterIt) {
    enterOffice();
    const int shown = BannerHintIndex(Activity().footerBannerHint());
    ASSERT_GE(shown, 0);
    bf::Director::shared().pushScene(StoryScene::createScene(true, 1));
    frames(5);
    EXPECT_FALSE(Activity().isFooterBannerShown());
    EXPECT_TRUE(nodesOfType("BannerHintStrip").empty());
    for (int i = 0; i < kBannerHintCount; ++i) EXPECT_FALSE(showsText(kBannerHints[i])) << i;
    run("key back");  // a replay ends with the back key
    frames(200);
    ASSERT_TRUE(Activity().isFooterBannerShown()) << tree();
    EXPECT_EQ(BannerHintIndex(Activity().footerBannerHint()), (shown + 1) % kBannerHintCount);
}

// ---------------------------------------------------------------------------
// Pictures for review: the office and the town with a hint in the strip, at
// 4:3 and 19.5:9 (written only when BF_SCREENSHOT_DIR names a folder; the
// review_screenshots build target sets it)
// ---------------------------------------------------------------------------

class AdBannerShotTest : public AdTownTest {
protected:
    void shootOfficeAndTown(int width, int height, const std::string& sizeName) {
        const char* dir = std::getenv("BF_SCREENSHOT_DIR");
        if (!dir) GTEST_SKIP() << "set BF_SCREENSHOT_DIR to write the pictures";
        windowWidth_ = width;
        windowHeight_ = height;
        std::vector<Loan> ledger;
        for (int slot = 0; slot < 10; ++slot) ledger.push_back({slot, slot * 25, 100000, slot % 4});
        prepareTown(ledger, 2400000);
        launch(true, kNow);
        passSplash();
        wait(1.0f);
        ASSERT_FALSE(nodesOfType("OfficeScene").empty()) << tree();
        ASSERT_FALSE(Activity().footerBannerHint().empty());
        std::string error;
        EXPECT_TRUE(session().screenshot(std::string(dir) + "/ad_banner_office_" + sizeName + ".png", &error)) << error;
        showTown();
        wait(PlatformSettings::kBannerHintSeconds + 1.5f);  // the town's strip, already on its second hint
        ASSERT_FALSE(Activity().footerBannerHint().empty());
        EXPECT_TRUE(session().screenshot(std::string(dir) + "/ad_banner_town_" + sizeName + ".png", &error)) << error;
    }
};

TEST_F(AdBannerShotTest, Screenshot4x3ForReview) { shootOfficeAndTown(640, 853, "4x3"); }
TEST_F(AdBannerShotTest, Screenshot19_5x9ForReview) { shootOfficeAndTown(640, 1386, "19_5x9"); }

// ---------------------------------------------------------------------------
// The command line
// ---------------------------------------------------------------------------

TEST(AdCardsFlag, TheGamesFlagSwitchesTheCardsOnAndIsListedInTheHelp) {
    AppDelegate app;
    DesktopActivity::shared().clearAll();
    const std::vector<bf::CommandLineFlag> flags = app.commandLineFlags();
    const char* argv[] = {"brassfern", "--seed", "4", "--ad-cards"};
    bf::SessionOptions options;
    std::string error;
    ASSERT_TRUE(bf::ParseSessionArgs(4, const_cast<char**>(argv), &options, &error, flags)) << error;
    EXPECT_TRUE(DesktopActivity::shared().areAdCardsShown());
    EXPECT_EQ(options.seed, 4u);
    EXPECT_NE(bf::SessionUsage("brassfern", flags).find("  --ad-cards "), std::string::npos);
    DesktopActivity::shared().clearAll();
    EXPECT_FALSE(DesktopActivity::shared().areAdCardsShown());
}
