// The automation interface: command-line flags, script lines and their
// errors, dumps, the store across restarts, and the wall clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "engine/automation/script.h"
#include "engine/automation/session.h"
#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/effects.h"
#include "engine/scene/sprite.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "scratch_dir.h"

using namespace bf;

namespace {

// A tiny program: one scene with a captioned button that counts taps.
class CounterApp : public Application {
public:
    CounterApp() : Application("counter") {}
    // One counter for each hook, so the tests can tell which path a command took and that it took
    // it once.
    int launches = 0, backgrounds = 0, foregrounds = 0, relaunches = 0;
    // Runs again on every restart, so each launch builds a new scene with a new button.
    bool applicationDidFinishLaunching() override {
        ++launches;
        Scene* s = Scene::create();
        Label* caption = Label::createWithTTF("押す", "/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf", 30);
        // Taps are counted in the store and not in a member, so tests can read them by key and
        // they follow the store's rules across restarts. The callback captures nothing and so
        // depends on no object of an earlier launch. The count starts from 0 while the key is
        // missing.
        auto* item = MenuItemLabel::create(
            caption, [](Ref*) { Store::shared().setInt("TAPS", Store::shared().getInt("TAPS") + 1); });
        Menu* m = Menu::create({item});
        s->addChild(m);
        Director::shared().runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
    void applicationWillRelaunch() override { ++relaunches; }
};

// Options of a headless session in `dataDir` whose wall clock stands at a
// fixed time until frames move it.
SessionOptions HeadlessOnFixedClock(const std::string& dataDir) {
    SessionOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    o.haveClock = true;
    o.clock = 1800000000;
    return o;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = std::make_unique<ScratchDir>("session");
        ASSERT_TRUE(scratch->ok());
        dir = scratch->path();
        session = std::make_unique<Session>(app, HeadlessOnFixedClock(dir.string()), CreateNullBackend());
        std::string error;
        ASSERT_TRUE(session->start(&error)) << error;
        session->setDumpSink([this](const std::string& s) { dumped = s; });
    }
    void TearDown() override {
        session->shutdown();
        session.reset();
        scratch.reset();
    }
    bool run(const std::string& line, std::string* error = nullptr) {
        std::string e;
        const bool ok = session->execute(line, &e);
        if (error) *error = e;
        return ok;
    }
    CounterApp app;
    std::unique_ptr<ScratchDir> scratch;
    std::filesystem::path dir;
    std::unique_ptr<Session> session;
    std::string dumped;
};

TEST(SessionArgs, FlagsAreParsedAndBadOnesRefused) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        const char* errorPart;
    };
    // Covers an unknown name, a value of the wrong form, a missing value and a rule between
    // options: a headless run has to name a script. 10x10 has the right form and is still refused,
    // so the size is checked for range too.
    const Case cases[] = {
        {{"bf", "--headless", "--data-dir", "/tmp/x", "--size", "320x568", "--seed", "7", "--clock", "100", "--script",
          "-"},
         true,
         ""},
        {{"bf", "--frobnicate"}, false, "unknown option"},
        {{"bf", "--size", "wide"}, false, "--size"},
        {{"bf", "--size", "10x10"}, false, "--size"},
        {{"bf", "--seed", "-3"}, false, "--seed"},
        {{"bf", "--clock"}, false, "needs a value"},
        {{"bf", "--headless"}, false, "--script"},
    };
    for (const Case& c : cases) {
        SessionOptions o;
        std::string error;
        // The parser takes the argument form of main, with pointers to non-const text. These point
        // into string literals, so it may read them but must not write to them.
        std::vector<char*> argv;
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        // The first argument after the program's name labels a failing case, so each case needs at
        // least two arguments.
        EXPECT_EQ(ParseSessionArgs(int(argv.size()), argv.data(), &o, &error), c.ok) << c.args[1];
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
    SessionOptions o;
    // A second parse checks the stored values, where the table checks only success and message. No
    // data folder is given, so that option may be left out.
    std::vector<const char*> good = {"bf", "--headless", "--size", "320x568", "--seed", "7", "--script", "s"};
    std::string error;
    ASSERT_TRUE(ParseSessionArgs(int(good.size()), const_cast<char**>(good.data()), &o, &error));
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 568);
    EXPECT_TRUE(o.haveSeed);
    EXPECT_EQ(o.seed, 7u);
}

// A program can pass its own flags to the parser, each with a setter. A setter that returns false
// makes the whole parse fail with the message it wrote, and the usage text lists these flags as
// well.
TEST(SessionArgs, TheProgramsOwnFlagsAreParsedThroughTheirSettersAndListedInTheHelp) {
    bool loud = false;
    std::string level;
    const std::vector<CommandLineFlag> flags = {
        {"--loud", "", "play everything loud",
         [&](const std::string&, std::string*) {
             loud = true;
             return true;
         },
         nullptr},
        {"--level", "N", "start at level N",
         [&](const std::string& v, std::string* error) {
             // Returns before level is assigned, so a refused value leaves the earlier one in
             // place. The last check of level depends on this, as 9 is tried after 2.
             if (v != "1" && v != "2") {
                 *error = "--level wants 1 or 2";
                 return false;
             }
             level = v;
             return true;
         },
         nullptr},
        // A name the engine has is the engine's.
        {"--seed", "N", "never reached", [](const std::string&, std::string*) { return false; }, nullptr},
    };
    struct Case {
        std::vector<const char*> args;
        bool ok;
        const char* errorPart;
    };
    // The parser itself reports a missing value for a flag that has a value name; the setter is
    // not asked.
    const Case cases[] = {
        {{"bf", "--loud", "--level", "2", "--seed", "5"}, true, ""},
        {{"bf", "--level"}, false, "needs a value"},
        {{"bf", "--level", "9"}, false, "--level wants 1 or 2"},
        {{"bf", "--quiet"}, false, "unknown option"},
    };
    for (const Case& c : cases) {
        SessionOptions o;
        std::string error;
        std::vector<char*> argv;
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(ParseSessionArgs(int(argv.size()), argv.data(), &o, &error, flags), c.ok) << c.args[1];
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        // The seed arrives in the options, so the engine's own handling took it; the setter of the
        // same name would have refused it.
        if (c.ok) EXPECT_EQ(o.seed, 5u);
    }
    EXPECT_TRUE(loud);
    EXPECT_EQ(level, "2");
    // The flag and its value name are padded together so that the help texts line up: both start
    // after 23 characters, with 15 blanks behind --loud and 12 behind --level N.
    const std::string usage = SessionUsage("bf", flags);
    EXPECT_NE(usage.find("  --loud               play everything loud\n"), std::string::npos) << usage;
    EXPECT_NE(usage.find("  --level N            start at level N\n"), std::string::npos) << usage;
}

// The backend knows nothing of the renderer: the session tells it whether
// there is GL when it opens the backend, and that there is none when it
// closes it.
TEST(SessionRenderer, IsToldWhetherTheBackendHasGL) {
    Renderer& r = Renderer::shared();
    const bool wasGL = r.hasGL();
    struct Restore {
        bool gl;
        ~Restore() { Renderer::shared().setGLAvailable(gl); }
    } restore{wasGL};
    ScratchDir scratch("session-gl");
    ASSERT_TRUE(scratch.ok());
    SessionOptions o;
    o.headless = true;
    o.dataDir = scratch.path().string();
    CounterApp app;
    r.setGLAvailable(true);  // as a GL backend of an earlier session would have left it
    Session session(app, o, CreateNullBackend());
    std::string error;
    ASSERT_TRUE(session.start(&error)) << error;
    EXPECT_FALSE(r.hasGL()) << "the null backend has no GL";
    session.shutdown();
    EXPECT_FALSE(r.hasGL());
}

TEST_F(SessionTest, MalformedLinesAreErrorsWithAMessage) {
    const char* bad[] = {"frames", "frames many", "tap 1", "wait -1", "clock +x", "key home", "set K int 1.5",
                         "set K bool maybe", "set K colour 1", "dump everything", "restart soft", "teleport 1 2",
                         "tap-node", "tap-node Sprite x", "load no/such/file.png",
                         // A number is decimal digits, with a sign only where one makes sense.
                         "wait 0x10", "wait inf", "wait +1", "clock +-0", "clock ++1", "clock -5", "clock 0x10",
                         "seed +1", "seed -0", "frames -0", "frames +3", "frames 1e3", "tap-node Sprite -0",
                         "tap 0x10 0", "set K int 0x10", "set K int +-1", "set K float nan", "set K float 1.5.5",
                         // Neither a key nor a value that is not UTF-8 reaches the save.
                         "set K\xff int 1", "set K string \xc3\x28", "set K string \xed\xa0\x80",
                         "set K string \xc0\xaf"};
    for (const char* line : bad) {
        std::string error;
        EXPECT_FALSE(run(line, &error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
    EXPECT_TRUE(run("# a comment"));
    EXPECT_TRUE(run("   "));
    EXPECT_TRUE(run("frames 2 # trailing comment"));
    for (const char* fine : {"wait 0.5", "wait .5", "clock +1.5", "seed 0", "set K int -3", "set K int +3",
                             "set K float -0.25", "set K float 1e-3", "set K string 日本語", "tap -10 20.5"})
        EXPECT_TRUE(run(fine)) << fine;

    std::istringstream script("frames 1\nbogus\nframes 1\n");
    testing::internal::CaptureStderr();
    EXPECT_NE(session->runScript(script, "s.txt"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("s.txt:2:"), std::string::npos);
}

// These lines are well formed, unlike those of the test before, and fail only when the command
// tries to do its work.
TEST_F(SessionTest, CommandsThatCannotDoTheirWorkFailWithTheirMessage) {
    struct Case {
        const char* line;
        const char* message;  // a part of the error
    };
    // 1e39 is a valid number but above the largest float, about 3.4e38, and is refused rather than
    // stored as infinity. The first clock value is the largest signed 64-bit integer: it can be
    // read, but lies past the last date allowed. The relative jump must be refused before it is
    // added to the current time.
    const Case cases[] = {
        {"dump store /no/such/folder/store.json", "cannot write '/no/such/folder/store.json'"},
        {"set K float 1e39", "fits a float"},
        {"set K float -1e39", "fits a float"},
        {"clock 9223372036854775807", "after 9999-12-31"},
        {"clock +1e300", "would pass 9999-12-31"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(run(c.line, &error)) << c.line;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.line << ": " << error;
    }
    // A script stops at such a line, with a non-zero status.
    std::istringstream script("frames 1\ndump tree /no/such/folder/tree.json\nframes 1\n");
    testing::internal::CaptureStderr();
    EXPECT_NE(session->runScript(script, "s.txt"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("s.txt:2: dump: cannot write"), std::string::npos);
}

// '#' starts a comment only at the start of a word; a quoted word holds
// blanks and '#'; the value of a string is the rest of the line as written,
// or its one quoted word.
TEST_F(SessionTest, WordsAreSplitAtBlanksWithQuotesAndCommentsAtTheStartOfAWord) {
    struct Case {
        const char* line;
        const char* key;
        bool isInt;         // an int entry, else a string one
        const char* value;  // what the store holds, as text
    };
    // Blanks inside an unquoted string value are kept as written, while those before a comment or
    // at the end of the line are dropped: S1 keeps its three blanks and S5 loses its last tab. A
    // tab separates words as a blank does.
    const Case cases[] = {
        {"set a#b int 1", "a#b", true, "1"},
        {"set \"KEY WITH BLANKS\" int 3 # a comment", "KEY WITH BLANKS", true, "3"},
        {"set \"#KEY\" int 4", "#KEY", true, "4"},
        {"set S1 string hello   world # greeting", "S1", false, "hello   world"},
        {"set S2 string \"a # b\"", "S2", false, "a # b"},
        {"set S3 string \"\"", "S3", false, ""},
        {"set S4 string x#y", "S4", false, "x#y"},
        {"\tset\t\"S5\"\tstring\tpi#e\t", "S5", false, "pi#e"},
    };
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(run(c.line, &error)) << c.line << ": " << error;
        // Stops on a missing key, so the comparison below is about a stored value and not about a
        // default.
        ASSERT_TRUE(Store::shared().has(c.key)) << c.line;
        const std::string held =
            c.isInt ? std::to_string(Store::shared().getInt(c.key)) : Store::shared().getString(c.key);
        EXPECT_EQ(held, c.value) << c.line;
    }
    for (const char* fine : {"frames 3 # wait", "frames 3 #", "#frames x", "  # indented comment"})
        EXPECT_TRUE(run(fine)) << fine;
    struct Bad {
        std::string line;
        const char* message;
    };
    // An array and not a pointer, so that sizeof knows the full length, less one for the closing
    // NUL. Built from a plain pointer, the string would end at the inner NUL and look like a
    // correct "frames 1".
    const char kNul[] = "frames 1\0 2";
    // In "frames 3#" the mark stands inside a word and so belongs to the count, which is then no
    // number. The extra word after an int is refused and not ignored.
    const Bad bad[] = {
        {"set \"K int 3", "a quoted word has no closing '\"'"},
        {"set \"K\"x int 3", "a closing '\"' must end its word"},
        {"frames 3#", "frames wants a count"},
        {"set K int 3 extra", "set: int wants a 32-bit integer"},
        {std::string(kNul, sizeof kNul - 1), "the line holds a NUL byte"},
    };
    for (const Bad& b : bad) {
        std::string error;
        EXPECT_FALSE(run(b.line, &error)) << b.line;
        EXPECT_NE(error.find(b.message), std::string::npos) << b.line << ": " << error;
    }
    // A command that takes the whole line keeps its '#' and quotes as text.
    std::string error;
    // The button's caption is the text before the mark. If the rest were cut off as a comment,
    // this tap would find the button and succeed; the failure and the quoted text show that the
    // line was kept whole.
    EXPECT_FALSE(run("tap-text 押す # not a comment", &error));
    EXPECT_NE(error.find("'押す # not a comment'"), std::string::npos) << error;
    EXPECT_FALSE(run("tap-text \"押す\"", &error));
    EXPECT_NE(error.find("'\"押す\"'"), std::string::npos) << error;
}

// A script line with a NUL byte stops the run at that line; so does one that
// never ends, without reading it all.
TEST_F(SessionTest, ALineWithANulByteOrWithoutEndStopsTheScript) {
    // The first line runs, the second stops the script. K must not be stored under the part of the
    // name before the NUL, and AFTER shows that the third line was not reached.
    const char nul[] = "frames 1\nset K\0EY int 3\nset AFTER int 1\n";
    std::istringstream withNul(std::string(nul, sizeof nul - 1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(session->runScript(withNul, "s.txt"), kScriptErrorStatus);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("s.txt:2: the line holds a NUL byte"), std::string::npos);
    EXPECT_FALSE(Store::shared().has("K"));
    EXPECT_FALSE(Store::shared().has("AFTER"));

    // Three times 2^20 characters without a line end. The limit on a line's length must lie below
    // that, so the run fails with a message instead of taking all of it as a command.
    std::istringstream endless(std::string(3 << 20, 'x'));
    testing::internal::CaptureStderr();
    EXPECT_EQ(session->runScript(endless, "big.txt"), kScriptErrorStatus);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("big.txt:1: the line is longer than"), std::string::npos);
}

// In the background the app gets no touch and no key: a tap on the button
// then changes nothing; a touch under way when the app leaves completes no
// tap; back in the foreground the button works again.
TEST_F(SessionTest, InputSentInTheBackgroundDoesNotReachTheApp) {
    ASSERT_TRUE(run("frames 2"));
    ASSERT_TRUE(run("tap-text 押す"));
    ASSERT_EQ(Store::shared().getInt("TAPS"), 1);
    const Vec2 button = session->centreOf(session->findTappableText("押す")[0]);
    const std::string at = std::to_string(button.x) + " " + std::to_string(button.y);
    ASSERT_TRUE(run("background"));
    // The note is an info line: on the terminal with --verbose.
    setLogVerbose(true);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run("tap " + at));
    EXPECT_TRUE(run("tap-text 押す"));
    EXPECT_TRUE(run("press " + at));
    EXPECT_TRUE(run("release " + at));
    const std::string said = testing::internal::GetCapturedStderr();
    setLogVerbose(false);
    EXPECT_NE(said.find("touch dropped: the app is in the background"), std::string::npos);
    EXPECT_EQ(Store::shared().getInt("TAPS"), 1);
    ASSERT_TRUE(run("foreground"));
    ASSERT_TRUE(run("tap " + at));
    EXPECT_EQ(Store::shared().getInt("TAPS"), 2);
    // Pressed, sent away, back, released: the touch was cancelled on leaving.
    ASSERT_TRUE(run("press " + at));
    ASSERT_TRUE(run("background"));
    ASSERT_TRUE(run("foreground"));
    ASSERT_TRUE(run("release " + at));
    ASSERT_TRUE(run("frames 1"));
    EXPECT_EQ(Store::shared().getInt("TAPS"), 2);
    ASSERT_TRUE(run("tap " + at));
    EXPECT_EQ(Store::shared().getInt("TAPS"), 3);
}

// The tap finds its target by the caption, although the item around the label is what handles it.
// Two taps count twice, so each is a complete press and release. A text that is nowhere on screen
// is an error and not a tap without effect.
TEST_F(SessionTest, TapTextReachesTheButtonAndNamesCandidatesWhenItCannot) {
    ASSERT_TRUE(run("frames 2"));
    std::string error;
    ASSERT_TRUE(run("tap-text 押す", &error)) << error;
    ASSERT_TRUE(run("tap-text 押す", &error)) << error;
    EXPECT_EQ(Store::shared().getInt("TAPS"), 2);
    EXPECT_FALSE(run("tap-text 引く", &error));
    EXPECT_NE(error.find("no visible label"), std::string::npos);
}

// A headless session runs on a manual wall clock and gives the system's back
// when it ends.
TEST(SessionClock, AHeadlessSessionGivesTheWallClockBackWhenItEnds) {
    ScratchDir scratch("session-clock");
    ASSERT_TRUE(scratch.ok());
    const SessionOptions o = HeadlessOnFixedClock(scratch.path().string());
    CounterApp app;
    Session session(app, o, CreateNullBackend());
    std::string error;
    ASSERT_TRUE(session.start(&error)) << error;
    EXPECT_TRUE(clock::isManual());
    EXPECT_EQ(clock::now(), 1800000000);
    session.shutdown();
    EXPECT_FALSE(clock::isManual());
}

// Two buttons with the same caption: `tap-text` cannot tell which one is
// meant, so it taps neither and says how many show the text.
class TwinButtonsApp : public Application {
public:
    TwinButtonsApp() : Application("twins") {}
    bool applicationDidFinishLaunching() override {
        Scene* s = Scene::create();
        std::vector<MenuItem*> items;
        for (const char* key : {"LEFT_TAPS", "RIGHT_TAPS"}) {
            Label* caption = Label::createWithTTF("押す", "/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf", 30);
            items.push_back(MenuItemLabel::create(
                caption, [key](Ref*) { Store::shared().setInt(key, Store::shared().getInt(key) + 1); }));
        }
        Menu* m = Menu::createWithArray(items);
        m->alignItemsHorizontallyWithPadding(40);
        s->addChild(m);
        Director::shared().runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(SessionTapText, TwoTouchableNodesShowingTheTextAreRefusedAndNeitherIsTapped) {
    ScratchDir scratch("session-twins");
    ASSERT_TRUE(scratch.ok());
    const SessionOptions o = HeadlessOnFixedClock(scratch.path().string());
    TwinButtonsApp app;
    Session session(app, o, CreateNullBackend());
    std::string error;
    ASSERT_TRUE(session.start(&error)) << error;
    ASSERT_TRUE(session.execute("frames 2", &error)) << error;
    EXPECT_FALSE(session.execute("tap-text 押す", &error));
    EXPECT_NE(error.find("2 touchable nodes show it"), std::string::npos) << error;
    ASSERT_TRUE(session.execute("frames 2", &error)) << error;
    EXPECT_EQ(Store::shared().getInt("LEFT_TAPS"), 0);
    EXPECT_EQ(Store::shared().getInt("RIGHT_TAPS"), 0);
    session.shutdown();
}

// The set command flushes, while writing to the store directly does not. A hard restart skips the
// background hook and so loses LOOSE, but keeps KEEP; a plain restart passes through the hook and
// saves both.
TEST_F(SessionTest, StoreSurvivesRestartButHardRestartLosesUnflushedWrites) {
    ASSERT_TRUE(run("set KEEP int 5"));  // set flushes
    Store::shared().setInt("LOOSE", 9);  // written, not flushed
    ASSERT_TRUE(run("restart hard"));
    EXPECT_EQ(Store::shared().getInt("KEEP"), 5);
    EXPECT_FALSE(Store::shared().has("LOOSE"));
    EXPECT_EQ(app.backgrounds, 0);

    Store::shared().setInt("LOOSE", 9);
    ASSERT_TRUE(run("restart"));  // through the background hook and a flush
    // One launch at start and one for each restart make 3, the relaunch hook ran for the two
    // restarts, and only the plain one went through the background.
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.launches, 3);
    EXPECT_EQ(app.relaunches, 2);
    EXPECT_EQ(Store::shared().getInt("LOOSE"), 9);

    ASSERT_TRUE(run("dump store"));
    EXPECT_NE(dumped.find("\"KEEP\":5"), std::string::npos) << dumped;
}

// The clock moves only with commands, so exact values can be compared. Waiting 2 s runs frames
// worth 2 s, a signed value adds to the time, 2 + 3600 = 3602, and a plain number sets it.
TEST_F(SessionTest, FramesMoveTheManualClockAndClockCommandsJumpIt) {
    const int64_t start = clock::now();
    ASSERT_TRUE(run("wait 2"));
    EXPECT_EQ(clock::now(), start + 2);
    ASSERT_TRUE(run("clock +3600"));
    EXPECT_EQ(clock::now(), start + 3602);
    ASSERT_TRUE(run("clock 1900000000"));
    EXPECT_EQ(clock::now(), 1900000000);
}

// A second background line while already in the background is accepted but calls no hook, so the
// counts are of real changes of state.
TEST_F(SessionTest, LifecycleCommandsCallTheHooksOnce) {
    ASSERT_TRUE(run("frames 1"));
    ASSERT_TRUE(run("background"));
    ASSERT_TRUE(run("background"));
    ASSERT_TRUE(run("foreground"));
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
    ASSERT_TRUE(run("dump tree"));
    EXPECT_NE(dumped.find("\"type\":\"MenuItemLabel\""), std::string::npos);
    EXPECT_NE(dumped.find("\"text\":\"押す\""), std::string::npos);
    EXPECT_NE(dumped.find("\"enabled\":true"), std::string::npos);
    // Each node says where its middle is on screen, for a tap at it.
    EXPECT_NE(dumped.find("\"centre\":["), std::string::npos);
}

TEST_F(SessionTest, DumpViewListsOnlyTheShownNodesWithTheirParentsAndWhereATapReaches) {
    ASSERT_TRUE(run("frames 1"));
    const char* font = "/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf";
    Scene* scene = Director::shared().getRunningScene();
    // Hidden, see-through, and see-through with its letters typed in.
    Node* hidden = Node::create();
    hidden->setVisible(false);
    hidden->addChild(Label::createWithTTF("隠れた", font, 20));
    scene->addChild(hidden);
    Label* clear = Label::createWithTTF("透明", font, 20);
    clear->setOpacity(0);
    scene->addChild(clear);
    // The label's own opacity is 0 but its first letter shows, which is enough for the whole text
    // to be listed. Looking at the label's opacity alone would lose it.
    Label* typed = Label::createWithTTF("打字", font, 20);
    typed->setOpacity(0);
    typed->getLetter(0)->setOpacity(255);
    scene->addChild(typed);
    // Wraps a sprite that must not appear as an entry of its own. 37.5 has an exact binary form,
    // so the printed number is certain.
    ProgressTimer* clock = ProgressTimer::create(Sprite::create());
    clock->setPercentage(37.5f);
    scene->addChild(clock);
    ASSERT_TRUE(run("frames 1"));
    ASSERT_TRUE(run("dump view"));
    // Copied, because the tree dump at the end writes over the same string.
    const std::string v = dumped;
    EXPECT_EQ(v.find("隠れた"), std::string::npos) << v;
    EXPECT_EQ(v.find("透明"), std::string::npos) << v;
    EXPECT_NE(v.find("\"text\":\"打字\""), std::string::npos) << v;
    // The button's caption is reached through its item; the scene itself is not.
    EXPECT_NE(v.find("{\"type\":\"Scene\",\"parent\":-1,"), std::string::npos) << v;
    // Searches back from the caption's text to the start of its own entry, so the touch mark must
    // stand in that entry, ahead of the text, and cannot be taken from another node. The assertion
    // keeps a failed search from being used as a position.
    const size_t caption = v.find("\"text\":\"押す\"");
    ASSERT_NE(caption, std::string::npos) << v;
    const size_t captionStart = v.rfind("{\"type\":\"Label\"", caption);
    EXPECT_NE(v.substr(captionStart, caption - captionStart).find("\"touch\":true"), std::string::npos) << v;
    EXPECT_NE(v.find("\"type\":\"MenuItemLabel\""), std::string::npos) << v;
    EXPECT_NE(v.find("\"enabled\":true"), std::string::npos) << v;
    EXPECT_NE(v.find("\"type\":\"ProgressTimer\""), std::string::npos) << v;
    EXPECT_NE(v.find("\"percent\":37.5"), std::string::npos) << v;
    // Every class is named, shown or not; the letters are not listed as nodes.
    EXPECT_NE(v.find("\"types\":["), std::string::npos) << v;
    EXPECT_NE(v.find("\"Node\""), std::string::npos) << v;
    EXPECT_EQ(v.find("\"type\":\"Sprite\""), std::string::npos) << v;
    // Far smaller than the whole tree.
    ASSERT_TRUE(run("dump tree"));
    // The view must come to less than half of the tree's length.
    EXPECT_LT(v.size() * 2, dumped.size());
}

}  // namespace

namespace {

// Ending the director only asks for the end; the session acts on it in its next frame. It then
// goes through the background hook, which saves the store, and stops running. The later shutdown
// closes the store and must not call the hook again.
TEST_F(SessionTest, QuittingFromTheGameLeavesThroughTheBackgroundHookAndShutsDown) {
    ASSERT_TRUE(run("frames 1"));
    Store::shared().setInt("LATE", 3);  // not flushed yet
    Director::shared().end();           // e.g. the quit confirmation answered OK
    session->frame();
    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(app.backgrounds, 1);
    session->shutdown();  // what the main loop does next
    EXPECT_FALSE(Store::shared().isOpen());
    EXPECT_EQ(app.backgrounds, 1);  // not a second time
    // The store is shared and was closed by the shutdown, so opening the file afresh shows that
    // the value reached the disk and was not just still in memory.
    Store::shared().open((dir / kStoreFileName).string());
    EXPECT_EQ(Store::shared().getInt("LATE"), 3);
    // Closed again so that the store is as the first shutdown left it. The fixture's TearDown will
    // then call shutdown once more.
    Store::shared().close();
    session->shutdown();  // twice is harmless
}

}  // namespace

// A windowed run keeps its window's place in window.txt at the end; a copy
// refused because another has the save open writes nothing, that file neither.
TEST(SessionWindowPlaceTest, ARefusedSecondCopyLeavesTheRememberedPlaceAlone) {
    for (const bool anotherCopy : {false, true}) {
        ScratchDir scratch("window-place");
        ASSERT_TRUE(scratch.ok());
        Store holder;  // the other copy of the game
        if (anotherCopy) ASSERT_TRUE(holder.open((scratch.path() / kStoreFileName).string()));
        CounterApp app;
        SessionOptions o;
        o.dataDir = scratch.path().string();
        Session session(app, o, CreateNullBackend());
        std::string error;
        ASSERT_TRUE(session.start(&error)) << error;
        EXPECT_EQ(Store::shared().openReport().status == Store::OpenStatus::Locked, anotherCopy);
        session.frames(2);
        session.shutdown();
        EXPECT_EQ(std::filesystem::exists(scratch.path() / "window.txt"), !anotherCopy) << anotherCopy;
    }
}
