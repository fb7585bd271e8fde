// test_back_key.cpp - the back key over the modal screens of the office and
// the town, played through the real game: Back closes the top-most open
// screen exactly as its close or cancel button does (the same sound, the
// screen gone, what lies under it still open), one screen per press, and only
// with nothing open does the office ask to quit. A screen whose close button
// is inert ignores Back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "album/CustomerListLayer.h"
#include "lending/EscapeCity.h"
#include "office/Popup_ClearShare.h"
#include "office/SettingLayer.h"
#include "platform/AdUtils.h"
#include "platform/DesktopActivity.h"
#include "platform/ShareUtils.h"
#include "state/SoundManager.h"
#include "story/TutorialLayer.h"
#include "territory_fixture.h"
#include "town_fixture.h"
#include "ui/MovieAdEventLayer.h"

using namespace bf;

namespace {

const std::string kButtonSound = SoundManager::m_SePath[SE_BUTTON];

bool QuitAsked() { return DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::QuitConfirm); }

}  // namespace

class BackKeyTest : public TerritoryTest {
protected:
    std::string effects() {
        run("dump audio");
        return lastDump();
    }
    bool open(const char* type) { return !nodesOfType(type).empty(); }
    void openSheet() {
        run("tap 170 " + std::to_string(-406 + hud()->GetBottomLayer()->getPositionY()));
        wait(0.5f);
    }
    SettingLayer* sheet() {
        auto nodes = nodesOfType("SettingLayer");
        return nodes.empty() ? nullptr : static_cast<SettingLayer*>(nodes[0]);
    }
    void openAlbum() {
        run("tap -170 " + std::to_string(-320 + hud()->GetBottomLayer()->getPositionY()));
        wait(2.0f);
    }
    // The share pop-up as the office's territory event adds it; the office
    // removes it once finished (`ownShare` plays that part).
    void openShare() {
        share_ = Popup_ClearShare::create(1, hud());
        office()->addChild(share_, 10);
        wait(0.6f);
    }
    void ownShare() {
        if (share_ && share_->finished) {
            share_->removeFromParent();
            share_ = nullptr;
        }
    }
    // The one-time explanations of the list and the album have been shown.
    static void explained(Store& s) {
        s.setBool("KEY_TUTORIAL_MAP_LIST", false);
        s.setBool("TUTORIAL_CUSTOMER_LIST", false);
    }
    Popup_ClearShare* share_ = nullptr;
};

// Every modal screen of the office, opened as the player opens it: one Back
// closes it with its button's sound and leaves the screens under it open;
// each further Back closes the next one down, and with nothing left open
// Back asks to quit.
TEST_F(BackKeyTest, BackClosesTheTopMostScreenThenAsksToQuit) {
    struct Case {
        const char* name;
        std::vector<const char*> stack;  // the open screens, bottom first
        std::function<void()> openScreens;
        std::function<void(Store&)> store;
    };
    const Case cases[] = {
        {"territory list", {"MapListLayer"}, [this] { openList(); }, nullptr},
        {"purchase pop-up",
         {"MapListLayer", "Popup_MapBuy"},
         [this] {
             openList();
             tapNode(list()->GetBuyButton());
             wait(0.6f);
         },
         nullptr},
        {"investment pop-up",
         {"MapListLayer", "Popup_MapBuy"},
         [this] {
             openList();
             tapNode(list()->GetPanel(0)->GetInvestButton());
             wait(0.6f);
         },
         nullptr},
        {"album", {"CustomerListLayer"}, [this] { openAlbum(); }, nullptr},
        {"customer profile",
         {"CustomerListLayer", "CustomerProfileLayer"},
         [this] {
             openAlbum();
             session().tap(Vec2(290, 0));
             frames(50);
             session().tap(Vec2(135, 185));
             frames(60);
         },
         [](Store& s) { s.setInt("KEY_APPER1", 2); }},
        {"settings sheet", {"SettingLayer"}, [this] { openSheet(); }, nullptr},
        {"how-to pages",
         {"SettingLayer", "HowtoLayer"},
         [this] {
             openSheet();
             sheet()->TutorialButtonCallback(nullptr);
             frames(2);
         },
         nullptr},
        {"story list",
         {"SettingLayer", "StoryListLayer"},
         [this] {
             openSheet();
             run("tap-text ストーリーを見る");
             frames(2);
         },
         nullptr},
        {"share pop-up", {"Popup_ClearShare"}, [this] { openShare(); }, nullptr},
        {"review pop-up",
         {"Popup_Review"},
         [this] { wait(0.6f); },
         [](Store& s) {
             s.setBool("ReviewPopup", true);
             s.setBool("ReviewPopupFinished", false);
         }},
        {"reward-video offer",
         {"MovieAdEventLayer"},
         [this] {
             hud()->setMovieAdButton();
             run("tap 230 -200");
             wait(2.0f);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterWith(3000000, 1, 1, 1800000000, [&](Store& s) {
            explained(s);
            if (c.store) c.store(s);
        });
        c.openScreens();
        for (const char* type : c.stack) ASSERT_TRUE(open(type)) << type << " did not open\n" << tree();

        for (size_t depth = c.stack.size(); depth > 0; --depth) {
            const char* top = c.stack[depth - 1];
            SCOPED_TRACE(top);
            effects();  // forget the sounds so far
            run("key back");
            const std::string sounds = effects();
            EXPECT_FALSE(QuitAsked()) << "Back closes the screen, it does not ask to quit";
            EXPECT_NE(sounds.find(kButtonSound), std::string::npos) << sounds;
            wait(2.5f);
            ownShare();
            frames(2);
            EXPECT_FALSE(open(top)) << "still open after Back";
            for (size_t under = 0; under + 1 < depth; ++under)
                EXPECT_TRUE(open(c.stack[under])) << c.stack[under] << " closed with the screen above it";
        }
        EXPECT_FALSE(QuitAsked());
        run("key back");
        EXPECT_TRUE(QuitAsked()) << "with nothing open Back asks to quit";
        run("answer cancel");
        TearDown();
        SetUp();
    }
}

// The tutorial-mode list of the opening event: its close button is grey and
// inert, and so is Back; neither asks to quit.
TEST_F(BackKeyTest, TheTutorialModeListIgnoresBack) {
    enterWith(1000000, 0, 1, 1800000000, explained);
    MapListLayer* l = MapListLayer::create(hud(), hud());
    ASSERT_NE(l, nullptr);
    l->SetTutorialMode();
    wait(0.5f);
    effects();
    run("key back");
    wait(0.5f);
    EXPECT_EQ(list(), l) << "Back does not close the tutorial-mode list";
    EXPECT_FALSE(QuitAsked());
    EXPECT_EQ(effects().find(kButtonSound), std::string::npos) << "no button sound for an inert button";

    // A pop-up over it still closes on Back; the list stays.
    tapNode(l->GetBuyButton());
    wait(0.6f);
    ASSERT_NE(popup(), nullptr);
    run("key back");
    wait(0.5f);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(list(), l);
    EXPECT_FALSE(QuitAsked());
}

// On its first opening the album explains itself; while the explanation
// shows its close button is inert and Back does nothing either.
TEST_F(BackKeyTest, BackWaitsWhileAnExplanationShows) {
    struct Case {
        const char* name;
        const char* screen;
        int overlay;
        std::function<void()> openScreen;
    };
    const Case cases[] = {
        {"album", "CustomerListLayer", TUTORIAL_CUSTOMER_LIST, [this] { openAlbum(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterWith(3000000, 1);
        c.openScreen();
        ASSERT_NE(tutorialOverlay(c.overlay), nullptr) << tree();
        effects();
        run("key back");
        wait(1.0f);
        EXPECT_TRUE(open(c.screen)) << "Back closed the screen under its explanation";
        EXPECT_NE(tutorialOverlay(c.overlay), nullptr);
        EXPECT_FALSE(QuitAsked());
        EXPECT_EQ(effects().find(kButtonSound), std::string::npos);
        TearDown();
        SetUp();
    }
}

// While a visitor is in the office Back does nothing (the office's rule).
TEST_F(BackKeyTest, BackDuringAVisitDoesNothing) {
    enterWith(3000000, 1);
    tapUntilKnock();
    wait(2.1f);
    run("key back");
    EXPECT_FALSE(QuitAsked());
    EXPECT_FALSE(nodesOfType("LoanSelect").empty()) << "the visitor stays";
}

class TownBackKeyTest : public TownTest {};

// The escape notice over the town closes on Back as on a tap; the town
// itself has no quit confirmation.
TEST_F(TownBackKeyTest, BackClosesTheEscapeNotice) {
    prepareTown({});
    enterTown();
    EscapeCity* notice = EscapeCity::create();
    ASSERT_NE(notice, nullptr);
    notice->SetCharaName("timidman");
    hud()->addChild(notice, 2);
    frames(30);
    run("key back");
    frames(2);
    EXPECT_TRUE(nodesOfType("EscapeCity").empty());
    run("dump audio");
    EXPECT_NE(lastDump().find(SoundManager::m_BgmPath[BGM_TOWN_000]), std::string::npos) << lastDump();
    run("key back");
    EXPECT_FALSE(QuitAsked());
}

namespace {
// What a dialog's answer slot heard: -1 nothing yet.
int g_alertAnswer = -1;
int g_serviceAnswer = -1;
int g_postCancelled = -1;
int g_movieWatched = -1;
}  // namespace

// Back over each of the desktop's own dialogs (the phone's native views)
// answers it as leaving it would: cancel where there is one, OK on an alert
// that has only OK, a video closed early; the dialog goes, the office under
// it stays and does not ask to quit. Over the quit question, Back cancels it.
TEST_F(BackKeyTest, BackCancelsEveryDesktopDialogAndTheQuitQuestion) {
    using Kind = DesktopActivity::DialogKind;
    struct Case {
        const char* name;
        Kind kind;
        std::function<void()> open;
        std::function<void()> expectAnswer;
    };
    const Case cases[] = {
        {"alert", Kind::Alert, [] { ShareUtils::ShowAlert("秘書", "テスト"); }, [] {}},
        {"OK or cancel", Kind::AlertOkCancel,
         [] { ShareUtils::ShowAlertOkCancel("秘書", "テスト", [](int ok) { g_alertAnswer = ok; }); },
         [] { EXPECT_EQ(g_alertAnswer, 0) << "cancelled"; }},
        {"service chooser", Kind::ServiceChooser,
         [] { ShareUtils::ShowSelectServiceTypeDialog("宣伝", 5, [](const int& s) { g_serviceAnswer = s; }); },
         [] { EXPECT_EQ(g_serviceAnswer, -1) << "a cancelled chooser reports nothing"; }},
        {"post", Kind::Post,
         [] {
             ShareUtils::PostWithDialog(
                 ShareUtils::kServiceTwitter, "text", "https://www.example.com/", "", [](const int&) {},
                 [](const int&) {}, [](const int&) { g_postCancelled = 1; });
         },
         [] { EXPECT_EQ(g_postCancelled, 1); }},
        {"reward video", Kind::Movie, [] { AdUtils::ShowMovieAd([](bool watched) { g_movieWatched = watched; }); },
         [] { EXPECT_EQ(g_movieWatched, 0) << "closed early"; }},
    };
    enterWith(1000000, 1);
    for (const Case& c : cases) {
        c.open();
        frames(2);
        ASSERT_TRUE(DesktopActivity::shared().isDialogOpen(c.kind)) << c.name;
        run("key back");
        frames(2);
        EXPECT_FALSE(DesktopActivity::shared().isDialogOpen(c.kind)) << c.name;
        EXPECT_FALSE(QuitAsked()) << c.name;
        c.expectAnswer();
        ASSERT_NE(office(), nullptr) << c.name;
    }
    run("key back");
    frames(2);
    ASSERT_TRUE(QuitAsked());
    run("key back");
    frames(2);
    EXPECT_FALSE(QuitAsked()) << "Back cancels the quit question";
    EXPECT_TRUE(session().isRunning());
    ASSERT_NE(office(), nullptr);
}
