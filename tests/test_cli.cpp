// The brassfern executable as QA tools use it: flags, a script from a file
// or standard input, dumps on standard output, and exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_dir.h"
#include "state/GameVersion.h"

namespace {

struct Result {
    int status = -1;
    std::string out;
};

// Runs the executable through popen; the arguments are fixed strings of the
// test, never outside input.
// `environment` goes before the command (e.g. "env -u NAME").
Result RunProgram(const std::string& exe, const std::string& args, const std::string& input = "",
                  const std::string& environment = "") {
    std::string cmd = environment + " SDL_AUDIODRIVER=dummy " + exe + " " + args + " 2>&1";
    ScratchDir inputDir("cli-input");
    if (!input.empty()) {
        const std::string in = (inputDir.path() / "script.txt").string();
        std::ofstream(in) << input;
        cmd += " < " + in;
    }
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The game of this build.
Result RunGame(const std::string& args, const std::string& input = "", const std::string& environment = "") {
    return RunProgram(std::string(BF_BINARY_DIR) + "/brassfern", args, input, environment);
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = std::make_unique<ScratchDir>("cli");
        ASSERT_TRUE(scratch->ok());
        // The game makes its data folder itself.
        dir = scratch->path() / "data";
    }
    void TearDown() override { scratch.reset(); }
    std::string headless() {
        return "--headless --data-dir " + dir.string() + " --clock 1800000000 --seed 3 --script -";
    }
    std::unique_ptr<ScratchDir> scratch;
    std::filesystem::path dir;
};

TEST_F(Cli, HelpListsTheFlagsAndBadFlagsExitNonZero) {
    Result help = RunGame("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* flag : {"--headless", "--data-dir", "--size", "--seed", "--clock", "--script"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    Result bad = RunGame("--bogus");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("unknown option '--bogus'"), std::string::npos) << bad.out;
    EXPECT_EQ(RunGame("--headless --size 5").status, 2);
}

// Without --headless the game wants a window a person can see: with no
// display it says so and stops, whether SDL fails outright or settles for a
// driver that shows nothing, and it starts nothing (no store is made).
TEST_F(Cli, NoDisplayWithoutHeadlessIsAClearErrorNotAnInvisibleWindow) {
    struct Case {
        const char* what;
        const char* environment;
    } cases[] = {
        {"no driver chosen", "env -u SDL_VIDEODRIVER DISPLAY= WAYLAND_DISPLAY="},
        {"the offscreen driver", "env SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY="},
        {"the dummy driver", "env SDL_VIDEODRIVER=dummy DISPLAY= WAYLAND_DISPLAY="},
        {"X11 without a server", "env SDL_VIDEODRIVER=x11 DISPLAY= WAYLAND_DISPLAY="},
    };
    for (const Case& c : cases) {
        // `timeout` ends a game that wrongly went on running (status 124).
        Result r = RunGame("--data-dir " + dir.string() + " --script -", "frames 1\n",
                           std::string("timeout 60 ") + c.environment);
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find("brassfern: no display to open the window on"), std::string::npos) << c.what << r.out;
        EXPECT_NE(r.out.find("--headless"), std::string::npos) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "save.sqlite")) << c.what;
    }
}

TEST_F(Cli, ScriptFromStandardInputDumpsAndStopsAtAMalformedLine) {
    Result r =
        RunGame(headless(), "frames 10\ndump store\nset KEY_TOTAL_MAIL int 41\ndump store\nfly away\nframes 1\n");
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("\"KEY_APP_BACK\":true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"KEY_TOTAL_MAIL\":41"), std::string::npos);
    EXPECT_NE(r.out.find("-:5: unknown command 'fly'"), std::string::npos) << r.out;
}

TEST_F(Cli, ScreenshotAndTreeOfTheRealGame) {
    const std::string shot = (dir / "shot.png").string();
    Result r = RunGame(headless(), "frames 150\nscreenshot " + shot + "\ndump tree\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    EXPECT_NE(r.out.find("\"stack\":["), std::string::npos);
    // Restarting on the same folder keeps the store.
    Result again = RunGame(headless(), "dump store\n");
    EXPECT_NE(again.out.find("\"KEY_BORROWD_TYPE0\":-1"), std::string::npos) << again.out;
}

// A run that cannot do what it was asked stops with its message and a
// non-zero status: a file that cannot be written, a line the script cannot
// hold, a script that is not a file, a data folder that cannot be made. A run
// refused before it starts leaves no folder behind, its own or the default.
TEST_F(Cli, EveryFailureStopsWithItsMessageAndANonZeroStatus) {
    namespace fs = std::filesystem;
    const std::string root = scratch->str();
    const std::string plainFile = root + "/plain-file";
    std::ofstream(plainFile) << "x";
    const std::string tooLong(300, 'n');
    const char kNul[] = "frames 1\nset K\0EY int 3\nframes 1\n";
    struct Case {
        std::string what;
        std::string dataDir;  // "" = a fresh folder of the case's own
        std::string script;   // the value of --script
        std::string input;    // standard input
        int status;
        std::string message;  // a part of the output
        bool startsNothing;   // refused before the data folder is made
    };
    std::vector<Case> cases = {
        {"screenshot into a missing folder", "", "-", "frames 1\nscreenshot " + root + "/none/shot.png\n", 3,
         "-:2: screenshot: cannot write '" + root + "/none/shot.png': No such file or directory", false},
        {"screenshot onto a folder", "", "-", "screenshot " + root + "\n", 3,
         "-:1: screenshot: cannot write '" + root + "': Is a directory", false},
        {"screenshot onto a full disk", "", "-", "screenshot /dev/full\n", 3,
         "-:1: screenshot: cannot write '/dev/full': No space left on device", false},
        {"dump onto a full disk", "", "-", "dump store /dev/full\n", 3, "-:1: dump: cannot write '/dev/full'", false},
        {"a NUL byte in a line", "", "-", std::string(kNul, sizeof kNul - 1), 3, "-:2: the line holds a NUL byte",
         false},
        {"a quote without its end", "", "-", "frames 1\nset \"KEY int 3\n", 3, "-:2: a quoted word has no closing",
         false},
        {"a key the game does not keep", "", "-", "frames 1\nset KEY_JACKPOT int 3\n", 3,
         "-:2: set: 'KEY_JACKPOT' is not a key the program keeps", false},
        {"a key that is not UTF-8", "", "-", "set KEY_MONEY_\xff int 3\n", 3, "-:1: set: KEY and VALUE must be UTF-8",
         false},
        {"--script naming a folder", "", root, "", 2, "cannot read script '" + root + "': it is a folder", true},
        {"--script naming an endless device", "", "/dev/zero", "", 2,
         "cannot read script '/dev/zero': it is a device, not a file", true},
        {"--script naming the empty device", "", "/dev/null", "", 2, "it is a device, not a file", true},
        {"--script naming nothing", "", root + "/none.txt", "", 2, "there is no such file", true},
        {"standard input of endless zeros", "", "- < /dev/zero", "", 3, "-:1: the line holds a NUL byte", false},
        {"--data-dir through a plain file", plainFile + "/data", "-", "frames 1\n", 1,
         "brassfern: cannot create the data folder '" + plainFile + "/data': Not a directory", true},
        {"--data-dir with a name too long", root + "/made/" + tooLong + "/data", "-", "frames 1\n", 1,
         "File name too long", true},
    };
    // Root may write anywhere: a read-only folder stops only other users.
    const std::string readOnly = root + "/read-only";
    if (geteuid() != 0) {
        fs::create_directory(readOnly);
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back(
            {"--data-dir in a read-only folder", readOnly + "/data", "-", "frames 1\n", 1, "Permission denied", true});
        cases.push_back({"screenshot into a read-only folder", "", "-", "screenshot " + readOnly + "/shot.png\n", 3,
                         "Permission denied", false});
    }
    const std::string xdg = root + "/xdg";
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string data = c.dataDir.empty() ? (dir.string() + std::to_string(i)) : c.dataDir;
        const Result r = RunGame("--headless --clock 1800000000 --seed 3 --data-dir " + data + " --script " + c.script,
                                 c.input, "timeout 60 env XDG_DATA_HOME=" + xdg);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
        if (c.startsNothing) EXPECT_FALSE(fs::exists(data)) << c.what;
    }
    EXPECT_FALSE(fs::exists(root + "/made")) << "a folder made on the way was left behind";
    EXPECT_FALSE(fs::exists(xdg)) << "the default data folder was used";
    EXPECT_TRUE(fs::is_regular_file(plainFile));
    if (geteuid() != 0) fs::permissions(readOnly, fs::perms::owner_all);
}

// Quoted words, comments only at the start of a word, and the game's key
// with a blank in its name, through the real program: the store holds exactly
// what the lines said, and the int after a restart too. (Text under the
// game's number keys is what a launch sets back, so those are read before.)
TEST_F(Cli, QuotedWordsAndCommentsReachTheStoreAsWritten) {
    const Result r = RunGame(headless(),
                             "set \"KEY_TOTAL_ LOAN_MONEY_BELOW\" int 3  # the key has a blank\n"
                             "set KEY_TOWN_SHARE_TIME string \"a # b\"\n"
                             "set KEY_SNS_PUBLICITY string one  two #three\n"
                             "frames 3 # wait\n"
                             "dump store\n"
                             "restart\n"
                             "dump store\n");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* entry : {"\"KEY_TOTAL_ LOAN_MONEY_BELOW\":3", "\"KEY_TOWN_SHARE_TIME\":\"a # b\"",
                              "\"KEY_SNS_PUBLICITY\":\"one  two\""})
        EXPECT_NE(r.out.find(entry), std::string::npos) << entry << "\n" << r.out;
    const std::string afterRestart = r.out.substr(r.out.rfind("{"));
    EXPECT_NE(afterRestart.find("\"KEY_TOTAL_ LOAN_MONEY_BELOW\":3"), std::string::npos) << afterRestart;
}

}  // namespace

// The two orders that used to crash, as whole runs: the exit status tells a
// clean end from a crash at exit (and, in a sanitizer build, from a write
// into freed memory).
TEST_F(Cli, QuittingDuringTheFlipAndADialogOnTheLeavingTownEndCleanly) {
    const std::string debtors =
        "set KEY_TUTORIAL_STATE int 10\nset KEY_MONEY_ABOVE int 10\nset KEY_MONEY_BELOW int 0\n"
        "set KEY_MAP_LEVEL0 int 1\nset KEY_LOAN_BELOW int 2\n"
        "set KEY_BORROWD_TIME0 int 1799990000\nset KEY_BORROWD_MONEY0 int 50000\nset KEY_BORROWD_TYPE0 int 1\n"
        "set KEY_BORROWD_TIME1 int 1799999000\nset KEY_BORROWD_MONEY1 int 30000\nset KEY_BORROWD_TYPE1 int 2\n"
        "restart hard\nwait 12\n";
    // The end of the script a third of the way into the flip to the town.
    Result quit = RunGame(headless(), debtors + "tap 0 -370\nframes 10\n");
    EXPECT_EQ(quit.status, 0) << quit.out;
    EXPECT_EQ(quit.out.find("outlive"), std::string::npos) << quit.out;
    // The office button let go and, in the same frame, a debtor who refuses
    // (seed 5) touched: his dialog opens on the leaving town; then a relaunch.
    Result dialog = RunGame(headless(),
                            debtors +
                                "tap 0 -370\nframes 90\nclock +600\nframes 5\nseed 5\npress 0 -390\n"
                                "frames 1\nrelease 0 -390\ntap-node TownHuman 0\nframes 10\nrestart\n"
                                "frames 60\ntap 0 -370\nframes 60\n");
    EXPECT_EQ(dialog.status, 0) << dialog.out;
    EXPECT_EQ(dialog.out.find("outlive"), std::string::npos) << dialog.out;
}

// The program found away from its resources (a moved checkout, a copied
// program) says what is missing and stops with status 1 before any window or
// save; BF_RESOURCES points it to them. --version names the game's version,
// and a quiet run prints nothing on the terminal (the event log only with --verbose).
TEST_F(Cli, AProgramWithoutItsResourcesSaysSoAndBfResourcesFindsThem) {
    const std::filesystem::path alone = scratch->path() / "alone";
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(std::string(BF_BINARY_DIR) + "/brassfern", alone / "brassfern");
    auto runAlone = [&](const std::string& environment) {
        return RunProgram((alone / "brassfern").string(), headless(), "frames 2\ndump tree\n", environment);
    };
    Result missing = runAlone("BF_RESOURCES=");
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_NE(missing.out.find("cannot find the game's pictures, sounds and fonts"), std::string::npos) << missing.out;
    EXPECT_NE(missing.out.find("BF_RESOURCES"), std::string::npos) << missing.out;
    EXPECT_FALSE(std::filesystem::exists(dir)) << "nothing is made before the resources are found";

    const std::string found =
        "BF_RESOURCES=" + std::string(BF_BINARY_DIR) + "/resources:" + BF_BINARY_DIR + "/generated";
    Result runs = runAlone(found);
    EXPECT_EQ(runs.status, 0) << runs.out;
    EXPECT_NE(runs.out.find("SplashScene"), std::string::npos) << runs.out;

    Result version = RunGame("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("brassfern ") + kGameVersion + "\n");
}

TEST_F(Cli, AQuietRunPrintsNothingAndVerboseShowsTheEventLog) {
    const std::string play = "set KEY_TUTORIAL_STATE int 10\nrestart\nframes 200\nbackground\nforeground\n";
    Result quiet = RunGame(headless(), play);
    EXPECT_EQ(quiet.status, 0) << quiet.out;
    EXPECT_EQ(quiet.out, "") << "only warnings and errors reach the terminal";
    Result verbose = RunGame("--verbose " + headless(), play);
    EXPECT_EQ(verbose.status, 0) << verbose.out;
    EXPECT_NE(verbose.out.find("info:"), std::string::npos) << verbose.out;
}
