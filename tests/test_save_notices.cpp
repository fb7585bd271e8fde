// test_save_notices.cpp - what the real game tells the player about the save.
// On the splash, before anything is played: every case the store reports at
// launch (a backup restored for a damaged, empty or missing save, a damaged
// save kept aside with no backup, a damaged or a lost log, a folder in the
// save's place, a save that cannot be written, a second copy of the game on
// it), readable on the screen and answered by a tap. In
// play, in every scene: the strip that says progress is not being saved,
// shown once while writes do not reach the save and gone when they do again.
// With BF_SCREENSHOT_DIR set, pictures of every notice at 640 x 1136, 4:3
// and 19.5:9 (save_notice_<case>_<size>.png, save_warning_<scene>_<size>.png).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/SaveNotice.h"
#include "app/SaveWarningStrip.h"
#include "engine/core/clock.h"
#include "office/OfficeScene.h"
#include "story/StoryScene.h"
#include "town_fixture.h"
#include "ui/GameScenes.h"
#include "ui/ScreenAspect.h"

namespace fs = std::filesystem;
using Status = bf::Store::OpenStatus;

namespace {

// The user the read-only case runs the game as when the tests run as root
// (who may write anything).
constexpr uid_t kNobody = 65534;
// The killed session of the log cases plays on this clock; the game that
// finds what it left is launched five hours later.
constexpr int64_t kPlayed = 1800000000;
constexpr int64_t kLaunched = kPlayed + 5 * 3600;

struct ScreenSize {
    int height;  // window pixels, 640 wide
    const char* name;
};
const ScreenSize kScreenSizes[] = {{1136, "design"}, {853, "4x3"}, {1386, "19_5x9"}};

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SaveNoticeTest : public TownTest {
protected:
    void TearDown() override {
        holder_.close();
        TownTest::TearDown();
        bf::clock::useSystem();
    }

    struct LaunchCase {
        const char* name;  // also the picture's
        Status status;
        std::function<void(SaveNoticeTest&)> spoil;  // on a finished tutorial's save, before launch
    };
    static const std::vector<LaunchCase>& launchCases() {
        static const std::vector<LaunchCase> cases = {
            {"restored", Status::Restored,
             [](SaveNoticeTest& t) {
                 t.prepareStore([](bf::Store&) {});  // a launch on the good save backs it up
                 fs::resize_file(t.storePath(), fs::file_size(t.storePath()) / 2);
             }},
            {"empty", Status::Restored,
             [](SaveNoticeTest& t) {
                 t.prepareStore([](bf::Store&) {});
                 fs::resize_file(t.storePath(), 0);
             }},
            {"missing", Status::MissingRestored,
             [](SaveNoticeTest& t) {
                 t.prepareStore([](bf::Store&) {});
                 fs::remove(t.storePath());
             }},
            {"damaged_fresh", Status::DamagedFresh,
             [](SaveNoticeTest& t) { fs::resize_file(t.storePath(), fs::file_size(t.storePath()) / 2); }},
            {"log_damaged", Status::WalDamaged,
             [](SaveNoticeTest& t) {
                 t.playAndKill();
                 std::string log = ReadBytes(t.storePath() + "-wal");
                 log[32 + 24 + 100] ^= 0x5a;
                 std::ofstream(t.storePath() + "-wal", std::ios::binary | std::ios::trunc) << log;
             }},
            {"log_lost", Status::WalMissing,
             [](SaveNoticeTest& t) {
                 t.playAndKill();
                 fs::remove(t.storePath() + "-wal");
             }},
            {"not_a_file", Status::NotAFile,
             [](SaveNoticeTest& t) {
                 fs::remove(t.storePath());
                 fs::create_directory(t.storePath());
             }},
            {"locked", Status::Locked, [](SaveNoticeTest& t) { t.holder_.open(t.storePath()); }},
        };
        return cases;
    }

    // A session on the save that earns money and is killed: its commits are
    // in the log only.
    void playAndKill() {
        bf::clock::set(kPlayed);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bf::Store s;
            s.open(storePath());
            s.setInt("KEY_MONEY_BELOW", 54321);
            s.flush();
            s.setInt("KEY_TOTAL_MAIL", 99);
            s.flush();
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }

    // Prepares the case, launches and runs the splash until its notice shows.
    void launchInto(const LaunchCase& c, int height) {
        windowHeight_ = height;
        bf::clock::set(kPlayed);  // the backups' and checkpoints' times the notices name
        prepareFinishedTutorial();
        c.spoil(*this);
        launch(true, kLaunched);
        for (int i = 0; i < 600 && nodesOfType("SaveNotice").empty(); ++i) frames(1);
        ASSERT_EQ(nodesOfType("SaveNotice").size(), 1u) << tree();
    }

    // The splash is still the running scene.
    bool onSplash() {
        for (bf::Node* c : scene()->getChildren())
            if (std::string(c->typeName()) == "SplashScene") return true;
        return false;
    }

    // Every label under `root` lies inside the visible area.
    void expectOnScreen(bf::Node* root) {
        const bf::Size view = bf::Director::shared().getVisibleSize();
        for (bf::Node* n : root->getChildren()) {
            if (auto* label = dynamic_cast<bf::Label*>(n)) {
                const bf::Size s = label->getContentSize();
                const bf::Vec2 low = label->convertToWorldSpace(bf::Vec2(0, 0));
                const bf::Vec2 high = label->convertToWorldSpace(bf::Vec2(s.width, s.height));
                EXPECT_GE(low.x, 0) << label->getString();
                EXPECT_GE(low.y, 0) << label->getString();
                EXPECT_LE(high.x, view.width) << label->getString();
                EXPECT_LE(high.y, view.height) << label->getString();
            }
            expectOnScreen(n);
        }
    }

    // How many strips saying progress is not saved are on screen.
    int warningsShown() { return int(nodesOfType("SaveWarningStrip").size()); }

    // Whether the player who may not write the save (nobody, when the tests
    // run as root) can start the game at all: a checkout in a folder closed
    // to other users (mktemp -d makes one) keeps nobody from the program.
    static bool NobodyCanRunTheGame() {
        if (getuid() != 0) return true;
        const std::string exe = std::string(BF_BINARY_DIR) + "/brassfern";
        pid_t child = fork();
        if (child == 0) {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
            _exit(access(exe.c_str(), X_OK) == 0 ? 0 : 1);
        }
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Runs the real game as a player who may not write the save (as nobody
    // when the tests run as root) until its splash shows the notice. Returns
    // the view dump; writes the frame to `picture` when given.
    std::string runOnReadOnlySave(int height, const std::string& picture) {
        prepareFinishedTutorial();
        chmod(storePath().c_str(), 0444);
        chmod(dir_.c_str(), 0755);
        ScratchDir out("save-notice-out");
        chmod(out.str().c_str(), 0777);
        const std::string script = out.str() + "/script.txt";
        std::ofstream(script) << "frames 240\ndump view " << out.str() << "/view.json\nscreenshot " << out.str()
                              << "/shot.png\n";
        const std::string exe = std::string(BF_BINARY_DIR) + "/brassfern";
        const std::string size = "640x" + std::to_string(height);
        const std::string clock = std::to_string(kLaunched);
        pid_t child = fork();
        if (child == 0) {
            if (getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
            execl(exe.c_str(), exe.c_str(), "--headless", "--data-dir", dir_.c_str(), "--size", size.c_str(), "--clock",
                  clock.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        if (!picture.empty()) fs::copy_file(out.str() + "/shot.png", picture, fs::copy_options::overwrite_existing);
        return ReadBytes(out.str() + "/view.json");
    }

    // Moves the save's folder away while the game runs (the save with it),
    // and back.
    void moveFolderAway() { fs::rename(dir_, dir_.string() + "-away"); }
    void moveFolderBack() { fs::rename(dir_.string() + "-away", dir_); }

    // One due debtor who pays (little money, one loan: nobody refuses), in the town.
    void enterTownWithOneDueDebtor(bool useGL) {
        prepareTown({{5, 300, 100000, 0}}, 100000);
        enterTown(useGL);
    }

    bf::Store holder_;  // a second copy of the game holding the save (the locked case)
};

TEST_F(SaveNoticeTest, EveryLaunchCaseIsToldOnTheSplashBeforePlay) {
    for (const LaunchCase& c : launchCases()) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        launchInto(c, 1136);
        const bf::Store::OpenReport& report = store().openReport();
        ASSERT_EQ(report.status, c.status);
        const std::string text = SaveNotice::TextFor(report);
        EXPECT_TRUE(showsText(text)) << text << "\n" << tree();
        expectOnScreen(nodesOfType("SaveNotice")[0]);
        EXPECT_EQ(warningsShown(), 0) << "the notice says it; no strip over it";
        // A card with the icon of its kind, and a button to go on when there is play to go on to.
        EXPECT_NE(tree().find(SaveNotice::IconFor(report)), std::string::npos) << tree();
        EXPECT_EQ(showsText("続ける"), c.status != Status::Locked);
        if (c.status == Status::Restored || c.status == Status::MissingRestored) {
            const std::tm t = bf::clock::local(kPlayed);
            EXPECT_NE(text.find("（" + std::to_string(t.tm_year + 1900) + "年"), std::string::npos) << "which backup";
            EXPECT_EQ(store().getInt("KEY_MONEY_ABOVE", -1), 10) << "the player's game, from the backup";
        }
        if (c.status == Status::WalMissing) {
            const std::tm t = bf::clock::local(kPlayed);
            EXPECT_EQ(text.find(std::to_string(t.tm_year + 1900) + "年"), 0u) << text;
            EXPECT_EQ(store().getInt("KEY_MONEY_BELOW", -1), 0) << "the main file's money, from before the kill";
        }

        // A tap goes on to play, except when another copy holds the save.
        wait(0.5f);
        run(c.status == Status::Restored ? "tap-text 続ける" : "tap 0 0");
        if (c.status == Status::Locked) {
            wait(3.0f);
            EXPECT_TRUE(onSplash());
            EXPECT_TRUE(showsText(text));
            continue;
        }
        passSplash();
        EXPECT_FALSE(onSplash()) << tree();
        EXPECT_TRUE(nodesOfType("SaveNotice").empty());
        // Only a save the game cannot write keeps saying so in play.
        EXPECT_EQ(warningsShown(), c.status == Status::NotAFile ? 1 : 0) << tree();
    }
}

TEST_F(SaveNoticeTest, AReadOnlySaveIsToldOnTheSplashBeforePlay) {
    if (!NobodyCanRunTheGame()) GTEST_SKIP() << "the build folder is closed to the user who plays the read-only save";
    const std::string view = runOnReadOnlySave(1136, "");
    bf::Store::OpenReport report;
    report.status = Status::ReadOnly;
    const std::string text = SaveNotice::TextFor(report);
    const std::string firstLine = text.substr(0, text.find('\n'));
    EXPECT_NE(view.find(firstLine), std::string::npos) << view;
    EXPECT_EQ(ReadBytes(storePath()).empty(), false);
}

TEST_F(SaveNoticeTest, WritesThatStopReachingTheSaveAreToldOnceInEverySceneUntilTheyReachItAgain) {
    enterTownWithOneDueDebtor(false);
    EXPECT_EQ(warningsShown(), 0);

    moveFolderAway();
    tapWalker(walkerOfSlot(5));  // the debtor pays: one commit
    frames(2);
    EXPECT_TRUE(store().writeFailing());
    EXPECT_EQ(warningsShown(), 1);
    std::vector<std::string> shown;
    session().findTappableText(SaveWarningStrip::kText, &shown);
    EXPECT_EQ(shown.size(), 1u) << "told once";
    EXPECT_TRUE(session().findTappableText(SaveWarningStrip::kText).empty()) << "it takes no touches";
    // The strip lies in the footer banner's room, which no button reaches.
    bf::Node* strip = nodesOfType("SaveWarningStrip")[0];
    EXPECT_EQ(strip->convertToWorldSpace(bf::Vec2(0, 0)).y, 0.0f);
    EXPECT_LE(strip->getContentSize().height, kFooterBannerSpace);

    // The game goes on, and the strip with it into every scene.
    frames(90);
    EXPECT_EQ(money(), 270000);
    bf::Director::shared().replaceScene(OfficeScene::createScene());
    frames(60);
    ASSERT_FALSE(nodesOfType("OfficeScene").empty());
    EXPECT_EQ(warningsShown(), 1);
    run("tap 0 35");  // the PC types a line
    frames(10);
    bf::Director::shared().replaceScene(CreateStoryScene(true, kStoryOpeningChapter));
    frames(60);
    EXPECT_EQ(warningsShown(), 1) << "in the story too";
    EXPECT_GT(store().getInt("KEY_TOTAL_MAIL"), 0) << "the office went on";

    // Back in place: the next commit reaches the save and the strip goes.
    moveFolderBack();
    bf::Director::shared().replaceScene(OfficeScene::createScene());
    frames(2);
    run("tap 0 35");
    bf::Director::shared().replaceScene(TownScene::createScene());  // a scene change commits
    frames(60);
    EXPECT_FALSE(store().writeFailing());
    EXPECT_EQ(warningsShown(), 0);

    // A second failure is told again, and goes again.
    for (bool away : {true, false}) {
        if (away) moveFolderAway();
        if (!away) moveFolderBack();
        bf::Director::shared().replaceScene(OfficeScene::createScene());
        frames(2);
        run("tap 0 35");
        bf::Director::shared().replaceScene(TownScene::createScene());
        frames(60);
        EXPECT_EQ(warningsShown(), away ? 1 : 0);
    }

    // Everything played, away or not, is in the save.
    const std::string mails = store().getString("KEY_TOTAL_MAIL");
    session().shutdown();
    std::vector<bf::Store::Entry> saved;
    std::string why;
    ASSERT_TRUE(bf::Store::readSaveFile(storePath(), &saved, &why)) << why;
    int found = 0;
    for (const bf::Store::Entry& e : saved) {
        if (e.key == "KEY_TOTAL_MAIL") {
            EXPECT_EQ(e.text, mails);
            ++found;
        }
        if (e.key == "KEY_MONEY_BELOW") {
            EXPECT_EQ(e.text, "70000") << "the repayment made while the save was away";
            ++found;
        }
    }
    EXPECT_EQ(found, 2);
}

// Pictures of every notice at every size, for review.
TEST_F(SaveNoticeTest, ScreenshotsForReview) {
    const char* dir = std::getenv("BF_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set BF_SCREENSHOT_DIR to write the pictures";
    const std::string base = std::string(dir) + "/";
    for (const ScreenSize& size : kScreenSizes) {
        SCOPED_TRACE(size.name);
        const std::string suffix = std::string("_") + size.name + ".png";
        for (const LaunchCase& c : launchCases()) {
            TearDown();
            SetUp();
            launchInto(c, size.height);
            wait(0.5f);
            run("screenshot " + base + "save_notice_" + c.name + suffix);
        }
        TearDown();
        SetUp();
        runOnReadOnlySave(size.height, base + "save_notice_read_only" + suffix);

        // The strip in play: the town, the office, the territory list, a story.
        TearDown();
        SetUp();
        windowHeight_ = size.height;
        enterTownWithOneDueDebtor(true);
        moveFolderAway();
        tapWalker(walkerOfSlot(5));
        wait(1.5f);
        run("screenshot " + base + "save_warning_town" + suffix);
        bf::Director::shared().replaceScene(OfficeScene::createScene());
        wait(1.0f);
        run("screenshot " + base + "save_warning_office" + suffix);
        const float lift = 568.0f - ScreenAspectRatio() * 568.0f;  // the footer moves up on squarer screens
        run("tap -170 " + std::to_string(-406.0f + lift));         // シマ一覧
        wait(1.0f);
        run("screenshot " + base + "save_warning_territory_list" + suffix);
        bf::Director::shared().replaceScene(CreateStoryScene(true, kStoryOpeningChapter));
        wait(4.0f);
        run("screenshot " + base + "save_warning_story" + suffix);
        moveFolderBack();
    }
}

}  // namespace
