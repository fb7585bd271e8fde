// The platform layer: the call log of the facades and ad kits, notification
// times, the answer slots reached through the stand-in activity's dialogs
// (by automation and by real taps), the LINE pending post, reward-video
// readiness and the automation's errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/automation/script.h"
#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/node.h"
#include "engine/text/label.h"
#include "platform/AdKits.h"
#include "platform/AdUtils.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsLog.h"
#include "platform/DesktopActivity.h"
#include "platform/NativeEntryPoints.h"
#include "platform/PlatformCommands.h"
#include "platform/ShareUtils.h"
#include "scratch_dir.h"

using namespace bf;

namespace {

// What the stored call-backs saw.
std::vector<std::string> g_seen;

// The slots these are stored in hold plain function pointers, which cannot capture anything, so
// what was called and with which value goes into one global list, in call order.
void Seen(const std::string& what) { g_seen.push_back(what); }
void OnAlert(int answer) { Seen("alert " + std::to_string(answer)); }
void OnMovie(bool watched) { Seen(watched ? "movie watched" : "movie closed"); }
void OnSuccess(const int& s) { Seen("success " + std::to_string(s)); }
void OnFail(const int& s) { Seen("fail " + std::to_string(s)); }
void OnCancel(const int& s) { Seen("cancel " + std::to_string(s)); }
// The chooser's answer starts the post, as the game's share screens do.
void OnService(const int& s) {
    Seen("service " + std::to_string(s));
    ShareUtils::PostWithDialog(s, "text", "https://example.com/", "image.jpg", OnSuccess, OnFail, OnCancel);
}

// The director, the activity and the call-back slots are static and outlive a test, so the fixture
// puts them back by hand. Its helpers answer dialogs either by script line (run) or by touch
// (tapButton).
class Platform : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own: the same test may run in two processes at once
        // (one per test, and all of them in one process).
        scratch_ = std::make_unique<ScratchDir>("platform");
        ASSERT_TRUE(scratch_->ok());
        files::setDataDir(scratch_->str());
        Director::shared().reset();
        Director::shared().setFrameSize(640, 1136);
        scene = Scene::create();
        Director::shared().runWithScene(scene);
        frame();
        activity().clearAll();
        activity().setHeadless(true);
        // Makes the kit forget its registered spots, so a test that wants to see a full-screen ad
        // has to call registerAdUtils first.
        IMobileAdKit::reset();
        // A slot left full by an earlier test could be called or compared in this one, so each
        // starts out null; the stale-slot test fills one on purpose.
        AdUtils::_movieAdFinishCallback = nullptr;
        ShareUtils::ms_selectServiceTypeCallback = nullptr;
        ShareUtils::ms_successPostCallback = nullptr;
        ShareUtils::ms_failPostCallback = nullptr;
        ShareUtils::ms_cancelPostCallback = nullptr;
        ShareUtils::_lineCallback = nullptr;
        ShareUtils::ms_alertCallback = nullptr;
        g_seen.clear();
    }
    void TearDown() override {
        // Dialogs are cleared while the director still has its overlay. The end request is taken
        // back because the quit test leaves it set on the shared director. The folder goes last.
        activity().clearAll();
        Director::shared().clearEndRequest();
        Director::shared().reset();
        scratch_.reset();
    }
    std::unique_ptr<ScratchDir> scratch_;

    static DesktopActivity& activity() { return DesktopActivity::shared(); }
    static void frame() { Director::shared().mainLoop(1.0f / 60.0f); }

    // Runs a script line through the platform's automation commands; returns
    // its error ("" = fine).
    static std::string run(const std::string& line) {
        // An unknown command fails the test right here, so a mistyped line cannot pass as one of
        // the errors that tests expect.
        std::string error;
        ExecuteScriptLine(PlatformScriptCommands(), line, &error);
        EXPECT_EQ(error.find("unknown command"), std::string::npos) << line;
        return error;
    }

    // The visible label showing `text` in the overlay, or null.
    static Label* findLabel(Node* node, const std::string& text) {
        // A hidden node ends the search for its whole branch, since nothing under it can be seen.
        // The text must match exactly, and the first hit, depth first, is returned.
        if (!node || !node->isVisible()) return nullptr;
        if (auto* label = dynamic_cast<Label*>(node); label && label->getString() == text) return label;
        for (Node* child : node->getChildren()) {
            if (Label* found = findLabel(child, text)) return found;
        }
        return nullptr;
    }

    // Taps the overlay's button captioned `text` as a player would.
    static void tapButton(const std::string& text) {
        // The middle of the caption is turned into world coordinates, and a touch begins and ends
        // there. It goes through the event dispatcher and not the script commands, so which node
        // gets the touch is tested too.
        Label* label = findLabel(Director::shared().getOverlay(), text);
        ASSERT_NE(label, nullptr) << "no button " << text;
        const Size size = label->getContentSize();
        const Vec2 at = label->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        EventDispatcher::shared().dispatchTouch(TouchPhase::Began, at);
        EventDispatcher::shared().dispatchTouch(TouchPhase::Ended, at);
    }

    Scene* scene = nullptr;
};

// ---------------------------------------------------------------------------
// Call log
// ---------------------------------------------------------------------------

TEST_F(Platform, AdKitCallsAreRecordedWithTheirArgumentsInOrder) {
    // The facade's own entry comes before the kit calls it leads to. A footer is ended (finishADG)
    // before it is made, even the first time. Number 3 shows the third registered spot, 602127, so
    // registration has to come first. The scale is the float 1.13 written as a double, hence
    // 1.1299999952316284.
    AdUtils::registerAdUtils();
    AdUtils::ShowFooterAd(1);
    AdUtils::HideFooterAd();
    AdUtils::ShowFullScreenAd(3);
    const std::string log = CallLogJson();
    const std::string expected =
        "[{\"name\":\"registerAdUtils\",\"args\":[]},"
        "{\"name\":\"setTestMode\",\"args\":[false]},"
        "{\"name\":\"registerSpotFullScreen\",\"args\":[\"31967\",\"235798\",\"602125\"]},"
        "{\"name\":\"registerSpotFullScreen\",\"args\":[\"31967\",\"235798\",\"602126\"]},"
        "{\"name\":\"registerSpotFullScreen\",\"args\":[\"31967\",\"235798\",\"602127\"]},"
        "{\"name\":\"ShowFooterAd\",\"args\":[1]},"
        "{\"name\":\"finishADG\",\"args\":[]},"
        "{\"name\":\"initADGWithScale\",\"args\":[\"31076\",\"FREE\",\"CENTER\",\"BOTTOM\",361,56,1.1299999952316284]},"
        "{\"name\":\"HideFooterAd\",\"args\":[]},"
        "{\"name\":\"finishADG\",\"args\":[]},"
        "{\"name\":\"show\",\"args\":[\"602127\"]}]";
    EXPECT_EQ(log, expected);
}

TEST_F(Platform, FacadeCallsAreRecordedWithTheirArgumentsAndTextsEscaped) {
    struct Case {
        void (*call)();
        const char* entry;
    };
    // A newline or quote in a text comes out as an escape, while Japanese stays as it is. The
    // notification has a `fire` entry beside `args`: the time worked out from the date given.
    const Case cases[] = {
        {[] { Analytics::SendEvent("Setting", "Enter", "Setting", 1); },
         "{\"name\":\"SendEvent\",\"args\":[\"Setting\",\"Enter\",\"Setting\",1]}"},
        {[] { Analytics::SendCrashlyticsLog("boot"); }, "{\"name\":\"SendCrashlyticsLog\",\"args\":[\"boot\"]}"},
        {[] { ShareUtils::ShowAlert("投稿完了！", "行1\n\"行2\""); },
         "{\"name\":\"ShowAlert\",\"args\":[\"投稿完了！\",\"行1\\n\\\"行2\\\"\"]}"},
        {[] { ShareUtils::ShowSelectServiceTypeDialog("友達に教える", 5, OnService); },
         "{\"name\":\"ShowSelectServiceTypeDialog\",\"args\":[\"友達に教える\",5]}"},
        {[] { ShareUtils::PostWithDialog(2, "t", "u", "i.jpg", OnSuccess, OnFail, OnCancel); },
         "{\"name\":\"PostWithDialog\",\"args\":[2,\"t\",\"u\",\"i.jpg\"]}"},
        {[] { ShareUtils::ShowMarketReview("https://example.com/r"); },
         "{\"name\":\"ShowMarketReview\",\"args\":[\"https://example.com/r\"]}"},
        {[] { ShareUtils::setPushRecieverEnable(false); }, "{\"name\":\"setPushRecieverEnable\",\"args\":[false]}"},
        {[] { ShareUtils::CancelNotification(); }, "{\"name\":\"CancelNotification\",\"args\":[]}"},
        {[] { AdUtils::HideHeaderAd(); }, "{\"name\":\"HideHeaderAd\",\"args\":[]}"},
        {[] { AdUtils::isMovieAdReady(); }, "{\"name\":\"isMovieAdReady\",\"args\":[]}"},
        {[] { ShareUtils::CreateNotification("秘書「…」", 2026, 12, 23, 17, 0, 0); },
         "{\"name\":\"CreateNotification\",\"args\":[\"秘書「…」\",2026,12,23,17,0,0],\"fire\":\"2026-12-23 "
         "17:00:00\"}"},
    };
    for (const Case& c : cases) {
        // Clearing before each case lets the whole log be compared with one entry, so a call that
        // recorded anything more would fail.
        activity().clearAll();
        c.call();
        EXPECT_EQ(CallLogJson(), std::string("[") + c.entry + "]");
    }
}

TEST_F(Platform, AnalyticsAndCrashLinesAreAppendedToTheLogFile) {
    Analytics::SendEvent("Office", "share", "line", 1);
    Analytics::SendCrashlyticsLog("two\nlines");
    // The second text holds a newline that has to be written as a backslash and an n: written raw,
    // it would split the record and give three lines where two are expected. The searches start at
    // a tab, so what stands in front of the kind is not compared.
    std::ifstream in(AnalyticsLogPath());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\tevent\tOffice\tshare\tline\t1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\tcrash\ttwo\\nlines"), std::string::npos) << lines[1];
}

// ---------------------------------------------------------------------------
// Notifications
// ---------------------------------------------------------------------------

TEST_F(Platform, NotificationDaysPastTheMonthEndFallIntoTheNextMonth) {
    struct Case {
        int year, month, day, hour, minute, second;
        const char* fire;
    };
    // Surplus days carry over: December 35 is 35 - 31 = January 4 of the next year. February 30 is
    // March 2 in 2026, with 28 days, but March 1 in 2028, with 29.
    const Case cases[] = {
        {2026, 12, 23, 17, 0, 0, "2026-12-23 17:00:00"},  {2026, 12, 35, 17, 0, 0, "2027-01-04 17:00:00"},
        {2026, 2, 30, 8, 15, 30, "2026-03-02 08:15:30"},  {2028, 2, 30, 17, 0, 0, "2028-03-01 17:00:00"},  // leap year
        {2026, 4, 31, 23, 59, 59, "2026-05-01 23:59:59"},
    };
    for (const Case& c : cases) {
        ShareUtils::CreateNotification("m", c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(activity().notifications().back().fire, c.fire);
        EXPECT_EQ(activity().calls().back().extra.at("fire"), c.fire);
    }
    EXPECT_EQ(activity().notifications().size(), std::size(cases));
    EXPECT_NE(PendingNotificationsJson().find("\"fire\":\"2027-01-04 17:00:00\""), std::string::npos);

    // A moment past the clock's range (9999-12-31 23:59:59 UTC) is never kept.
    ShareUtils::CreateNotification("m", 9999, 12, 31 + 2, 17, 0, 0);
    // December 33 of 9999 would be January 2 of the year 10000. The call is still logged, with an
    // empty `fire`, but the pending list does not grow.
    EXPECT_EQ(activity().calls().back().extra.at("fire"), "");
    EXPECT_EQ(activity().notifications().size(), std::size(cases));

    ShareUtils::CancelNotification();
    EXPECT_TRUE(activity().notifications().empty());
    EXPECT_EQ(PendingNotificationsJson(), "[]");
}

// Going to the background with the clock at the end of its range schedules
// only the reminders that fall inside it.
TEST_F(Platform, NoReminderIsScheduledPastTheClocksRange) {
    // With one hour left in the range, a reminder meant for a later time would fall outside it and
    // must be missing from the list.
    bf::clock::set(bf::clock::kLatestTime - 3600);
    AppDelegate::SetNotifications();
    for (const PendingNotification& n : activity().notifications())
        EXPECT_LE(n.fireEpoch, bf::clock::kLatestTime) << n.message << " at " << n.fire;
    ShareUtils::CancelNotification();
    // The set clock is shared by the whole process, so it goes back to system time before other
    // tests run.
    bf::clock::useSystem();
}

// ---------------------------------------------------------------------------
// Alerts and quitting
// ---------------------------------------------------------------------------

TEST_F(Platform, OkCancelAlertAnswersReachTheKeptSlot) {
    // OK gives 1 and cancel 0. The answered dialog closes but its slot keeps the pointer, unlike
    // the chooser, success and movie slots, which are null after their report.
    ShareUtils::ShowAlertOkCancel("t", "m", OnAlert);
    ASSERT_TRUE(activity().isDialogOpen(DesktopActivity::DialogKind::AlertOkCancel));
    EXPECT_EQ(run("answer ok"), "");
    ShareUtils::ShowAlertOkCancel("t", "m", OnAlert);
    EXPECT_EQ(run("answer cancel"), "");
    EXPECT_EQ(g_seen, (std::vector<std::string>{"alert 1", "alert 0"}));
    EXPECT_EQ(ShareUtils::ms_alertCallback, &OnAlert);  // kept after answering
    EXPECT_EQ(activity().openDialogCount(), 0u);
}

TEST_F(Platform, PlainAlertClosesWithoutCallingAStaleSlot) {
    ShareUtils::ms_alertCallback = OnAlert;  // left from an earlier question
    ShareUtils::ShowAlert("通信エラー", "動画が準備できませんでした。");
    // A plain alert has one button, so cancel is refused with an error and leaves it open; the OK
    // that follows still finds it. Closing it must leave the slot uncalled, or the earlier
    // question would get an answer meant for this alert.
    EXPECT_NE(run("answer cancel").find("only an OK"), std::string::npos);
    EXPECT_EQ(run("answer ok"), "");
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(activity().openDialogCount(), 0u);
}

TEST_F(Platform, TappingTheDialogButtonsAnswersAndNothingBelowReacts) {
    // Counts the touches that reach the scene. The node fills the whole 640 x 1136 frame and its
    // listener claims what it gets, so a tap that slipped through the dialog would show up here
    // wherever the button lies.
    int below = 0;
    Node* under = Node::create();
    under->setContentSize(Size(640, 1136));
    scene->addChild(under);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&below](Touch*, Event*) {
        ++below;
        return true;
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, under);

    ShareUtils::ShowAlertOkCancel("t", "m", OnAlert);
    frame();
    tapButton("キャンセル");
    // A dialog that takes its buttons away holds new touches for a moment.
    while (EventDispatcher::shared().isHoldingTouches()) frame();
    ShareUtils::ShowAlertOkCancel("t", "m", OnAlert);
    frame();
    tapButton("OK");
    EXPECT_EQ(g_seen, (std::vector<std::string>{"alert 0", "alert 1"}));
    EXPECT_EQ(below, 0);
    EXPECT_EQ(activity().openDialogCount(), 0u);
}

TEST_F(Platform, ConfirmedQuitEndsTheMainLoopAndCancelDoesNot) {
    ShareUtils::CheckFinishApplication("ブラスファーン", "ゲームを終了しますか？");
    ShareUtils::CheckFinishApplication("ブラスファーン", "ゲームを終了しますか？");
    EXPECT_EQ(activity().openDialogCount(), 1u);  // a second back key adds no second question
    EXPECT_EQ(run("answer cancel"), "");
    EXPECT_FALSE(Director::shared().isEndRequested());
    // A cancelled question has to leave room for a new one: the guard against a second question
    // holds just while one is open.
    ShareUtils::CheckFinishApplication("ブラスファーン", "ゲームを終了しますか？");
    EXPECT_EQ(run("answer ok"), "");
    EXPECT_TRUE(Director::shared().isEndRequested());
}

// ---------------------------------------------------------------------------
// Sharing
// ---------------------------------------------------------------------------

TEST_F(Platform, ChooserReportsTheServiceCodesAndCancelReportsNothing) {
    // A code is the service's own number and not its place in the list: LINE stands third but
    // gives 4.
    const std::pair<const char*, int> cases[] = {{"twitter", 1}, {"facebook", 2}, {"line", 4}};
    for (const auto& [word, code] : cases) {
        g_seen.clear();
        ShareUtils::ShowSelectServiceTypeDialog("友達に教える", 5, OnService);
        // The answer calls OnService, which opens the post dialog at once. Cancelling that post
        // adds a `cancel` entry, which is why g_seen is cleared in each round and its first entry
        // compared.
        EXPECT_EQ(run(std::string("choose ") + word), "");
        ASSERT_FALSE(g_seen.empty());
        EXPECT_EQ(g_seen[0], "service " + std::to_string(code));
        EXPECT_EQ(ShareUtils::ms_selectServiceTypeCallback, nullptr);  // cleared
        EXPECT_TRUE(activity().isDialogOpen(DesktopActivity::DialogKind::Post));
        EXPECT_EQ(run("post cancel"), "");
    }
    g_seen.clear();
    ShareUtils::ShowSelectServiceTypeDialog("友達に教える", 5, OnService);
    EXPECT_EQ(run("choose cancel"), "");
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(activity().openDialogCount(), 0u);
}

TEST_F(Platform, PostResultsCallTheMatchingSlotAndClearIt) {
    struct Case {
        int service;
        const char* answer;
        std::vector<std::string> seen;
        bool linePending;  // after the answer
    };
    const Case cases[] = {
        {1, "success", {"success 1"}, false},
        {2, "fail", {"fail 2"}, false},
        {1, "cancel", {"cancel 1"}, false},
        {4, "success", {}, true},  // LINE reports nothing: paid on the next return
        {4, "cancel", {"cancel 4"}, false},
        {4, "fail", {"fail 4"}, false},
    };
    for (const Case& c : cases) {
        g_seen.clear();
        ShareUtils::PostWithDialog(c.service, "t", "u", "i", OnSuccess, OnFail, OnCancel);
        // The LINE slot is filled when the post opens, before its result is known. With {4,
        // success} it stays full and g_seen stays empty; a cancel or fail empties it and reports
        // 4. Services 1 and 2 leave it null.
        EXPECT_EQ(ShareUtils::_lineCallback != nullptr, c.service == 4);
        EXPECT_EQ(run(std::string("post ") + c.answer), "");
        EXPECT_EQ(g_seen, c.seen) << c.service << " " << c.answer;
        EXPECT_EQ(ShareUtils::_lineCallback != nullptr, c.linePending) << c.service << " " << c.answer;
    }
}

TEST_F(Platform, PendingLinePostIsForgottenByTheNextShareAndByAnyReport) {
    ShareUtils::PostWithDialog(4, "t", "u", "i", OnSuccess, OnFail, OnCancel);
    run("post success");
    ASSERT_EQ(ShareUtils::_lineCallback, &OnSuccess);
    // Opening another chooser is enough to drop the waiting call-back, even before a service is
    // chosen.
    ShareUtils::ShowSelectServiceTypeDialog("友達に自慢しよう！", 5, OnService);
    EXPECT_EQ(ShareUtils::_lineCallback, nullptr);

    ShareUtils::PostWithDialog(4, "t", "u", "i", OnSuccess, OnFail, OnCancel);
    // The report carries code 1 while a LINE post is open. It calls the success slot once and
    // empties both slots, so the second report has nothing to call and `success 1` stands once in
    // the list.
    returnSuccessPostJni(1);  // a late report of an earlier post
    EXPECT_EQ(ShareUtils::_lineCallback, nullptr);
    EXPECT_EQ(ShareUtils::ms_successPostCallback, nullptr);
    returnSuccessPostJni(1);  // empty slot: skipped
    EXPECT_EQ(g_seen, (std::vector<std::string>{"success 1"}));
}

// ---------------------------------------------------------------------------
// Reward videos
// ---------------------------------------------------------------------------

TEST_F(Platform, MovieReadinessFollowsTheSwitch) {
    EXPECT_TRUE(AdUtils::isMovieAdReady());
    EXPECT_EQ(run("movie unready"), "");
    EXPECT_FALSE(AdUtils::isMovieAdReady());
    // Without a video the call-back hears false straight away and no dialog opens, so a caller
    // waiting for the end still gets its answer.
    AdUtils::ShowMovieAd(OnMovie);  // nothing to play: not watched at once
    EXPECT_EQ(g_seen, (std::vector<std::string>{"movie closed"}));
    EXPECT_FALSE(activity().isDialogOpen(DesktopActivity::DialogKind::Movie));
    EXPECT_EQ(run("movie ready"), "");
    EXPECT_TRUE(AdUtils::isMovieAdReady());
}

TEST_F(Platform, MovieIsWatchedToTheEndOrClosedEarly) {
    AdUtils::ShowMovieAd(OnMovie);
    EXPECT_TRUE(activity().isDialogOpen(DesktopActivity::DialogKind::Movie));
    EXPECT_EQ(run("movie closed"), "");
    AdUtils::ShowMovieAd(OnMovie);
    EXPECT_EQ(run("movie watched"), "");
    // Left alone, the stand-in plays its few seconds and reports watched.
    AdUtils::ShowMovieAd(OnMovie);
    // The bound is 600 frames of 1/60 s, ten seconds, so a video that did not end would fail the
    // comparison below instead of hanging the test.
    for (int i = 0; i < 60 * 10 && activity().isDialogOpen(DesktopActivity::DialogKind::Movie); ++i) frame();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"movie closed", "movie watched", "movie watched"}));
    EXPECT_EQ(AdUtils::_movieAdFinishCallback, nullptr);
}

// ---------------------------------------------------------------------------
// Ad views
// ---------------------------------------------------------------------------

TEST_F(Platform, FooterBannerAndFullScreenCardFollowTheCalls) {
    // The full-screen part needs this: an ad appears when the kit knows its spot and the cards are
    // switched on. The steps below test the lack of one condition at a time.
    AdUtils::registerAdUtils();
    AdUtils::ShowFooterAd(0);
    EXPECT_TRUE(activity().isFooterBannerShown());
    AdUtils::HideFooterAd();
    EXPECT_FALSE(activity().isFooterBannerShown());

    // Without the cards a full-screen ad shows nothing: no network, no fill.
    AdUtils::ShowFullScreenAd(2);
    EXPECT_FALSE(activity().isDialogOpen(DesktopActivity::DialogKind::FullScreenAd));
    EXPECT_EQ(activity().openDialogCount(), 0u);

    EXPECT_EQ(run("ad-cards on"), "");
    AdUtils::ShowFullScreenAd(2);
    EXPECT_TRUE(activity().isDialogOpen(DesktopActivity::DialogKind::FullScreenAd));
    EXPECT_EQ(run("close-ad"), "");
    EXPECT_FALSE(activity().isDialogOpen(DesktopActivity::DialogKind::FullScreenAd));

    // The cards are still on from above, so what stops the ad now is the forgotten registration
    // alone.
    IMobileAdKit::reset();
    AdUtils::ShowFullScreenAd(2);  // a spot the kit does not know shows nothing
    EXPECT_FALSE(activity().isDialogOpen(DesktopActivity::DialogKind::FullScreenAd));
}

TEST_F(Platform, DialogsDisappearWithTheDirectorsOverlay) {
    ShareUtils::ShowAlert("t", "m");
    AdUtils::registerAdUtils();
    AdUtils::ShowFooterAd(0);
    // The dialogs and the banner hang in the director's overlay and go with it, so what the
    // activity reports has to follow. The next alert needs an overlay again, and showing it has to
    // bring one about.
    Director::shared().reset();  // a relaunch in the same process
    EXPECT_EQ(activity().openDialogCount(), 0u);
    EXPECT_FALSE(activity().isFooterBannerShown());
    ShareUtils::ShowAlert("t", "m");
    EXPECT_EQ(Director::shared().getOverlay() != nullptr, true);
    EXPECT_EQ(activity().openDialogCount(), 1u);
}

// ---------------------------------------------------------------------------
// Automation
// ---------------------------------------------------------------------------

TEST_F(Platform, EveryAnswerWithoutItsDialogIsAClearError) {
    // Three kinds of mistake: a right answer with no dialog of its kind open, a word outside the
    // list, and a missing or extra argument. In the last two the message says what is accepted
    // although no dialog is open, so the wording is checked before the dialog.
    const std::pair<const char*, const char*> cases[] = {
        {"answer ok", "no alert"},       {"answer cancel", "no alert"},   {"choose twitter", "no service"},
        {"choose cancel", "no service"}, {"post success", "no post"},     {"post fail", "no post"},
        {"movie watched", "no video"},   {"movie closed", "no video"},    {"close-ad", "no full-screen"},
        {"answer maybe", "ok|cancel"},   {"choose myspace", "twitter|"},  {"post later", "success|fail|cancel"},
        {"movie", "ready|unready"},      {"close-ad now", "no argument"}, {"ad-cards", "on|off"},
        {"ad-cards maybe", "on|off"},
    };
    for (const auto& [line, message] : cases) {
        const std::string error = run(line);
        EXPECT_NE(error.find(message), std::string::npos) << line << " -> " << error;
    }
    std::string error;
    // Called directly and not through run(), which would fail the test on an unknown command.
    EXPECT_FALSE(ExecuteScriptLine(PlatformScriptCommands(), "dance", &error));
    EXPECT_NE(error.find("unknown command 'dance'"), std::string::npos) << error;
    EXPECT_TRUE(g_seen.empty());
}

}  // namespace
