// test_save_transfer.cpp - moving a save between machines through the real
// program: export then import on a fresh data folder gives the same store
// entry by entry; every kind of bad file is refused with its own message and
// leaves the save byte for byte as it was; an import while the game runs on
// the save is refused; a save file dropped onto the window is asked about and
// replaces the game whole; the backup named after an import brings the old
// game back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/store/store.h"
#include "scratch_dir.h"
#include "state/SaveFile.h"
#include "state/SaveKeys.h"

namespace fs = std::filesystem;
using bf::Store;

namespace {

constexpr const char* kSaveName = "save.sqlite";
// How long the running-game case waits for the game to hold its save.
constexpr int kStartPolls = 600;
// 600 polls of 50 ms make a limit of 30 seconds. The wait ends as soon as the awaited file
// appears, so a quick start costs little and only a game that never gets going uses the whole
// time.
constexpr auto kPollPause = std::chrono::milliseconds(50);

// What one run left behind. The status stays -1 when the program could not be started or did not
// exit normally, so it matches none of the codes the tests expect (0, 1 and 2). The text holds
// standard output and standard error together.
struct Result {
    int status = -1;
    std::string out;
};

// Runs the executable; the arguments are the test's own paths, never outside input.
Result RunGame(const std::string& args, const std::string& script = "") {
    // SDL's offscreen and dummy drivers let the game run without a display or a sound device.
    // Error output is merged into the pipe because the tests look for the refusal messages in the
    // same text as the dumps.
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(BF_BINARY_DIR) + "/brassfern " +
        args + " 2>&1";
    std::string scriptFile;
    if (!script.empty()) {
        char pattern[] = "/tmp/bf-transfer-script-XXXXXX";
        // mkstemp creates the file under a name nobody else has. Its descriptor is closed at once,
        // since the script is written through a stream opened by name.
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        scriptFile = pattern;
        std::ofstream(scriptFile) << script;
        // The script arrives on standard input, so it is read only when the arguments contain
        // "--script -", as those from Headless do.
        cmd += " < " + scriptFile;
    }
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p) {
        char buf[4096];
        // Reads to the end of the output before pclose. A child with much to say would otherwise
        // block on a full pipe while pclose waited for it to exit.
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    if (!scriptFile.empty()) std::remove(scriptFile.c_str());
    return r;
}

// Binary mode keeps the bytes exact for the before and after comparisons. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream closes at the end of the statement, so the bytes are written out before a
// game is started on the file.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every entry of a closed save, "kind key=value" per line.
std::string StoreText(const fs::path& save) {
    // A save that cannot be read fails the test here but still returns text, so two unreadable
    // saves may compare equal without the test passing. The store must be closed first: entries
    // are read from the file, not from a running game.
    std::vector<Store::Entry> entries;
    std::string why;
    EXPECT_TRUE(Store::readSaveFile(save.string(), &entries, &why)) << save << ": " << why;
    std::string text;
    for (const Store::Entry& e : entries) text += std::to_string(e.kind) + " " + e.key + "=" + e.text + "\n";
    return text;
}

// The file with `from` replaced by `to` once, and (when `reseal`) a checksum
// that fits the new content, so that the check after the checksum is reached.
std::string Edited(const std::string& file, const std::string& from, const std::string& to, bool reseal) {
    std::string text = file;
    // Only the first match is replaced. A missing `from` is reported as a failure, because an
    // unedited file would otherwise be tested under the name of a bad one.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    if (!reseal) return text;
    // The search runs from the end to find the closing checksum line. The sum covers everything
    // before that line, including the newline just ahead of it.
    const size_t last = text.rfind("checksum crc32 ");
    std::string body = text.substr(0, last);
    // Eight hex digits and the terminating zero. The %08x keeps leading zeros, so a sum of 0x1a2b
    // is written as 00001a2b.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", Crc32(body));
    return body + "checksum crc32 " + hex + "\n";
}

// Gives each test a played game in its own folder and an export of it. The tests edit the exported
// text by the exact values set here, such as 34567 for KEY_MONEY_BELOW, so changing one in the
// script means changing the edits too.
class SaveTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        played = scratch.path() / "played";
        // A game with a bit of everything: money, a loan in the ledger, a
        // territory, statistics, a setting.
        const Result r = RunGame(Headless(played),
                                 "frames 200\n"
                                 "set KEY_MONEY_ABOVE int 12\n"
                                 "set KEY_MONEY_BELOW int 34567\n"
                                 "set KEY_BORROWD_TYPE3 int 7\n"
                                 "set KEY_BORROWD_MONEY3 int 140000\n"
                                 "set KEY_BORROWD_TIME3 int 1799999000\n"
                                 "set KEY_MAP_LEVEL0 int 2\n"
                                 "set KEY_APPER7 int 3\n"
                                 "set PROFILE_PREVIEWED7 bool true\n"
                                 "set KEY_TUTORIAL_STATE int 10\n"
                                 // The relaunched game loads the ledger, so it keeps the loan.
                                 "restart hard\n"
                                 "frames 200\n");
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-made game.
        ASSERT_EQ(r.status, 0) << r.out;
        exported = scratch.path() / "game.bfsave";
        // The export is a second run of the program, started after the game has exited and let go
        // of its save.
        const Result e = RunGame("--data-dir " + played.string() + " --export-save " + exported.string());
        ASSERT_EQ(e.status, 0) << e.out;
    }

    // Arguments for a scripted game. The fixed clock and seed make runs repeatable, and the clock
    // stands 1000 seconds after the KEY_BORROWD_TIME3 set in SetUp.
    static std::string Headless(const fs::path& data) {
        return "--headless --data-dir " + data.string() + " --clock 1800000000 --seed 3 --script -";
    }
    Result Import(const fs::path& data, const fs::path& file) {
        return RunGame("--data-dir " + data.string() + " --import-save " + file.string());
    }
    // Bare names, sorted because a directory is listed in no particular order. Two lists are then
    // equal exactly when the same names are there; contents are not compared.
    std::vector<fs::path> FilesIn(const fs::path& dir) {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir)) found.push_back(e.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    }

    ScratchDir scratch{"save-transfer"};
    fs::path played, exported;
};

TEST_F(SaveTransfer, ExportThenImportOnAFreshFolderGivesTheSameStore) {
    const std::string file = ReadBytes(exported);
    EXPECT_EQ(file.find(scratch.str()), std::string::npos) << "the file names a path of this machine";
    EXPECT_NE(file.find("format brassfern-save 1\n"), std::string::npos);
    EXPECT_NE(file.find("entry int \"KEY_MONEY_BELOW\" 34567\n"), std::string::npos) << file;

    // Nothing has made this folder yet, so the import has to create it along with the save. The
    // message about the old game is expected even though none was played here.
    const fs::path fresh = scratch.path() / "fresh";
    const Result r = Import(fresh, exported);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("the old game is kept in"), std::string::npos) << r.out;
    // Compared entry by entry, not byte for byte: two SQLite files with the same content can still
    // differ in their bytes.
    EXPECT_EQ(StoreText(fresh / kSaveName), StoreText(played / kSaveName));

    // And it plays: the relaunched game shows the imported money.
    const Result game = RunGame(Headless(fresh), "frames 30\ndump store\n");
    EXPECT_NE(game.out.find("\"KEY_MONEY_BELOW\":34567"), std::string::npos) << game.out;
}

TEST_F(SaveTransfer, EveryBadFileIsRefusedWithItsOwnMessageAndTheSaveUntouched) {
    const std::string good = ReadBytes(exported);
    const std::string money = "entry int \"KEY_MONEY_BELOW\" 34567";
    struct Case {
        const char* name;
        std::function<std::string()> make;
        const char* message;
    };
    const Case cases[] = {
        {"a changed value with the old checksum",
         [&] { return Edited(good, money, "entry int \"KEY_MONEY_BELOW\" 99999", false); },
         "the checksum does not match the content"},
        {"a truncated file", [&] { return good.substr(0, good.size() / 2); }, "the file is cut short"},
        {"a truncated checksum line", [&] { return good.substr(0, good.size() - 4); }, "the file is cut short"},
        {"another format version",
         [&] { return Edited(good, "format brassfern-save 1", "format brassfern-save 2", true); },
         "format version 2 is not one this game reads"},
        {"an unknown key", [&] { return Edited(good, money, money + "\nentry int \"KEY_JACKPOT\" 1", true); },
         "unknown key \"KEY_JACKPOT\""},
        {"a wrong type", [&] { return Edited(good, money, "entry string \"KEY_MONEY_BELOW\" \"34567\"", true); },
         "\"KEY_MONEY_BELOW\" is string here, but the game keeps it as int"},
        {"an out-of-range ledger type",
         [&] { return Edited(good, "entry int \"KEY_BORROWD_TYPE3\" 7", "entry int \"KEY_BORROWD_TYPE3\" 29", true); },
         "\"KEY_BORROWD_TYPE3\" is 29, outside -1 to 28"},
        {"a territory level of 11",
         [&] { return Edited(good, "entry int \"KEY_MAP_LEVEL0\" 2", "entry int \"KEY_MAP_LEVEL0\" 11", true); },
         "\"KEY_MAP_LEVEL0\" is 11, outside 0 to 10"},
        {"money over its cap",
         [&] { return Edited(good, "entry int \"KEY_MONEY_ABOVE\" 12", "entry int \"KEY_MONEY_ABOVE\" 100000", true); },
         "\"KEY_MONEY_ABOVE\" is 100000, outside 0 to 99999"},
        {"an absurd time",
         [&] {
             return Edited(good, "entry int \"KEY_BORROWD_TIME3\" 1799999000",
                           "entry int \"KEY_BORROWD_TIME3\" 9999999999", true);
         },
         "\"KEY_BORROWD_TIME3\" is 9999999999, outside 0 to 4102444800"},
        {"a key twice", [&] { return Edited(good, money, money + "\n" + money, true); }, "appears twice"},
        {"text of another kind", [] { return std::string("hello\n"); }, "not a save file of this game"},
        {"an empty file", [] { return std::string(); }, "the file is empty"},
    };
    const std::string before = ReadBytes(played / kSaveName);
    const auto filesBefore = FilesIn(played);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = scratch.path() / "bad.bfsave";
        WriteBytes(bad, c.make());
        const Result r = Import(played, bad);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("the save is unchanged"), std::string::npos) << r.out;
        EXPECT_EQ(ReadBytes(played / kSaveName), before);
        EXPECT_EQ(FilesIn(played), filesBefore) << "no backup, no log of the store";
    }
}

// What is not a regular file is told as what it is, never read (a pipe or a
// device could be read without end), from the command line and when dropped
// onto the window.
TEST_F(SaveTransfer, AnImportOfWhatIsNotARegularFileIsToldAsWhatItIs) {
    const fs::path folder = scratch.path() / "a-folder";
    const fs::path fifo = scratch.path() / "a-fifo";
    fs::create_directory(folder);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {folder.string(), "it is a folder, not a regular file"},
        {fifo.string(), "it is a pipe (FIFO), not a regular file"},
        {"/dev/zero", "it is a device, not a regular file"},
        {"/dev/urandom", "it is a device, not a regular file"},
        {(scratch.path() / "none.bfsave").string(), "No such file or directory"},
    };
    const std::string before = ReadBytes(played / kSaveName);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Result r = RunGame("--data-dir " + played.string() + " --import-save " + c.path);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("the save is unchanged"), std::string::npos) << r.out;
        EXPECT_TRUE(ReadBytes(played / kSaveName) == before) << "the save is left byte for byte";
    }
    // A folder dropped onto the window: the player is told, nothing is asked.
    const Result drop = RunGame(Headless(played), "frames 200\ndrop " + folder.string() + "\nframes 2\ndump calls\n");
    ASSERT_EQ(drop.status, 0) << drop.out;
    EXPECT_NE(drop.out.find("フォルダは読み込めません。"), std::string::npos) << drop.out;
    EXPECT_EQ(drop.out.find("ShowAlertOkCancel"), std::string::npos) << drop.out;
}

TEST_F(SaveTransfer, AnImportWhileTheGameRunsOnTheSaveIsRefused) {
    // The game runs on the played save and waits for more script lines.
    const fs::path ready = scratch.path() / "ready.json";
    // RunGame waits for the program to exit, so this game is started by hand with a pipe to its
    // standard input. A pipe opened for writing cannot be read, hence the dump goes to a file.
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(BF_BINARY_DIR) +
        "/brassfern " + Headless(played) + " > /dev/null 2>&1";
    FILE* game = ::popen(cmd.c_str(), "w");
    ASSERT_NE(game, nullptr);
    std::fputs(("frames 5\nset KEY_MONEY_BELOW int 111\ndump store " + ready.string() + "\n").c_str(), game);
    // Without the flush the lines would stay in this process's buffer, and the game would wait for
    // them until the polls ran out.
    std::fflush(game);
    for (int i = 0; i < kStartPolls && !fs::exists(ready); ++i) std::this_thread::sleep_for(kPollPause);
    ASSERT_TRUE(fs::exists(ready));

    const fs::path other = scratch.path() / "other.bfsave";
    // Three amounts tell the writers apart: 34567 is the played game, 111 the running one and 222
    // the file. Whichever is in the save at the end shows who wrote it.
    WriteBytes(
        other,
        Edited(ReadBytes(exported), "entry int \"KEY_MONEY_BELOW\" 34567", "entry int \"KEY_MONEY_BELOW\" 222", true));
    const Result r = Import(played, other);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("is open in a running game: quit the game first"), std::string::npos) << r.out;

    // Written after the refusal, to show that the import attempt did not stop the running game
    // from saving.
    std::fputs("set KEY_APPER7 int 4\nframes 5\n", game);
    // Closing the pipe ends the script, and pclose then waits for the game to exit. Only after
    // that is the save closed and fit for StoreText.
    ASSERT_EQ(::pclose(game), 0);
    // The running game's own writes are the save, and nothing of the file.
    const std::string after = StoreText(played / kSaveName);
    // The blank before the key and the newline after the value pin the whole entry, so a longer
    // key or a number such as 1110 does not match.
    EXPECT_NE(after.find(" KEY_MONEY_BELOW=111\n"), std::string::npos) << after;
    EXPECT_NE(after.find(" KEY_APPER7=4\n"), std::string::npos) << after;
    for (const fs::path& name : FilesIn(played))
        EXPECT_EQ(name.string().find("before-import"), std::string::npos) << name;
}

TEST_F(SaveTransfer, TheBackupNamedAfterAnImportBringsTheOldGameBack) {
    const std::string oldGame = StoreText(played / kSaveName);
    const fs::path other = scratch.path() / "other.bfsave";
    WriteBytes(
        other,
        Edited(ReadBytes(exported), "entry int \"KEY_MONEY_ABOVE\" 12", "entry int \"KEY_MONEY_ABOVE\" 99", true));
    const Result r = Import(played, other);
    ASSERT_EQ(r.status, 0) << r.out;
    // Shows that the import changed the game. Without this, the last comparison would also hold if
    // neither import did anything.
    EXPECT_NE(StoreText(played / kSaveName), oldGame);

    const std::string head = "the old game is kept in ";
    const size_t at = r.out.find(head);
    ASSERT_NE(at, std::string::npos) << r.out;
    // The path runs from the end of the phrase to the next blank, so this works only while the
    // scratch path itself contains none.
    const std::string backup = r.out.substr(at + head.size(), r.out.find(' ', at + head.size()) - at - head.size());
    ASSERT_TRUE(fs::exists(backup)) << backup;
    // The backup goes in through the same flag as an exported file, with no conversion in between.
    const Result back = Import(played, backup);
    ASSERT_EQ(back.status, 0) << back.out;
    EXPECT_EQ(StoreText(played / kSaveName), oldGame);
}

TEST_F(SaveTransfer, ADroppedFileIsAskedAboutAndReplacesTheGameWhole) {
    // The running game has a key the file lacks and other money.
    const fs::path bad = scratch.path() / "bad.bfsave";
    // The first 200 bytes keep the start of the file but lose its end, so the refusal expected is
    // the one for a file cut short.
    WriteBytes(bad, ReadBytes(exported).substr(0, 200));
    const fs::path running = scratch.path() / "running";
    const Result r = RunGame(Headless(running),
                             "frames 100\n"
                             "set KEY_MONEY_BELOW int 5\n"
                             "set LOAN_APPERED20 bool true\n"
                             // A bad file is refused in the game's words; the game goes on.
                             "drop " +
                                 bad.string() +
                                 "\n"
                                 "frames 2\n"
                                 "dump calls\n"
                                 "answer ok\n"
                                 // Cancel keeps the game.
                                 "drop " +
                                 exported.string() +
                                 "\n"
                                 "frames 2\n"
                                 "answer cancel\n"
                                 "frames 2\n"
                                 "dump store\n"
                                 // OK replaces it on a relaunch and names the backup.
                                 "drop " +
                                 exported.string() +
                                 "\n"
                                 "frames 2\n"
                                 "answer ok\n"
                                 "frames 3\n"
                                 "dump calls\n"
                                 "dump store\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("読み込めません"), std::string::npos);
    EXPECT_NE(r.out.find("ファイルが途中で切れています。"), std::string::npos);
    EXPECT_NE(r.out.find("今のゲームを、このファイルのゲームに置き換えますか？"), std::string::npos);
    EXPECT_NE(r.out.find("読み込み完了"), std::string::npos);
    EXPECT_NE(r.out.find("save.sqlite.before-import-"), std::string::npos);
    // The script dumps the store twice, after the cancel and after the OK. Searching backwards
    // finds the second dump first, and the search from just before it finds the one after the
    // cancel.
    const size_t lastStore = r.out.rfind("\"KEY_MONEY_BELOW\"");
    const size_t cancelled = r.out.rfind("\"KEY_MONEY_BELOW\"", lastStore - 1);
    // Compares at a fixed position. The comma in the expected text ends the number, so 5 is not
    // taken for the start of 50.
    auto holds = [&](size_t at, const std::string& text) { return r.out.compare(at, text.size(), text) == 0; };
    EXPECT_TRUE(holds(cancelled, "\"KEY_MONEY_BELOW\":5,")) << r.out.substr(cancelled, 30);
    EXPECT_TRUE(holds(lastStore, "\"KEY_MONEY_BELOW\":34567,")) << r.out.substr(lastStore, 30);
    // Starts at the last dump, because the earlier one comes from the old game, where this key was
    // set.
    const std::string afterImport = r.out.substr(lastStore);
    EXPECT_EQ(afterImport.find("LOAN_APPERED20"), std::string::npos) << "a key of the old game survived";
}

TEST(SaveTransferFlags, TheHelpListsThemAndTheyRunAlone) {
    const Result help = RunGame("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--export-save FILE"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--import-save FILE"), std::string::npos) << help.out;
    // A wrong command line exits with 2, while a request that is understood but cannot be carried
    // out, like the export without a save below, exits with 1.
    const Result mixed = RunGame("--export-save x.bfsave --seed 3");
    EXPECT_EQ(mixed.status, 2);
    EXPECT_NE(mixed.out.find("--export-save runs alone"), std::string::npos) << mixed.out;
    ScratchDir dir("save-transfer-none");
    const Result none = RunGame("--data-dir " + dir.str() + "/empty --export-save " + dir.str() + "/x.bfsave");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("there is no save"), std::string::npos) << none.out;
}

TEST(SaveKeys, EveryKeyAtTheEndsOfItsRangeGoesThroughTheFormat) {
    // Each key at its lowest and highest value, written and read back whole.
    for (const bool highest : {false, true}) {
        std::vector<Store::Entry> entries;
        // Walks the game's own table, so a key added there is tested without a change here. An
        // entry of a kind not handled below keeps its empty text in both passes.
        for (const auto& [key, rule] : SaveKeyTable()) {
            Store::Entry e{key, rule.kind, ""};
            if (rule.kind == Store::Entry::Bool) e.text = highest ? "true" : "false";
            if (rule.kind == Store::Entry::Int) e.text = std::to_string(highest ? rule.max : rule.min);
            // Whole numbers have an exact short form, so the text can be compared as it stands:
            // "1" must not come back as "1.000000".
            if (rule.kind == Store::Entry::Float) e.text = highest ? "1" : "0";
            entries.push_back(e);
        }
        std::vector<Store::Entry> read;
        const SaveFileProblem problem = ReadSaveText(WriteSaveText(entries, 1800000000), &read);
        EXPECT_FALSE(problem) << problem.message;
        // Fatal, because the loop below indexes both lists by the same position. It also means
        // that the format has to keep the order of the entries.
        ASSERT_EQ(read.size(), entries.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].key, entries[i].key);
            EXPECT_EQ(read[i].text, entries[i].text) << entries[i].key;
        }
    }
    // The blank inside the total-lent key is kept.
    EXPECT_NE(FindSaveKeyRule("KEY_TOTAL_ LOAN_MONEY_BELOW"), nullptr);
    // The lookup is exact: KEY_APPER7 is a key, but a number with a leading zero is not. Likewise
    // KEY_BORROWD_TYPE3 is known, while the same name with 50 is not.
    EXPECT_EQ(FindSaveKeyRule("KEY_APPER029"), nullptr);
    EXPECT_EQ(FindSaveKeyRule("KEY_BORROWD_TYPE50"), nullptr);
}

// A value just outside its key's range, through the check every import makes.
SaveFileProblem CheckOne(const std::string& key, Store::Entry::Kind kind, const std::string& text) {
    return CheckSaveEntries({Store::Entry{key, kind, text}});
}

TEST(SaveKeys, EveryValueJustOutsideItsKeysRangeIsRefusedOnImport) {
    // Every key of the table, one step below its lowest and above its highest value.
    for (const auto& [key, rule] : SaveKeyTable()) {
        std::vector<std::string> outside;
        if (rule.kind == Store::Entry::Bool) outside = {"1", "yes"};
        if (rule.kind == Store::Entry::Int) {
            if (rule.min > INT64_MIN) outside.push_back(std::to_string(rule.min - 1));
            if (rule.max < INT64_MAX) outside.push_back(std::to_string(rule.max + 1));
        }
        if (rule.kind == Store::Entry::Float) {
            char below[32], above[32];
            std::snprintf(below, sizeof below, "%.9g", double(std::nextafter(rule.minReal, -1.f)));
            std::snprintf(above, sizeof above, "%.9g", double(std::nextafter(rule.maxReal, 2.f)));
            outside = {below, above};
        }
        for (const std::string& value : outside) {
            const SaveFileProblem problem = CheckOne(key, rule.kind, value);
            EXPECT_EQ(problem.kind, SaveFileProblem::OutOfRange) << key << " = " << value << ": " << problem.message;
        }
    }
    // The edges the game itself knows, written out so that a table that
    // drifted (a level of 11, a volume over 1) fails as well.
    struct Case {
        const char* key;
        Store::Entry::Kind kind;
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        {"KEY_MAP_LEVEL0", Store::Entry::Int, "10", true},       // Lv.MAX
        {"KEY_MAP_LEVEL5", Store::Entry::Int, "11", false},      // above Lv.MAX
        {"KEY_MAP_LEVEL3", Store::Entry::Int, "-1", false},      // below "not bought"
        {"BGM_VOLUME", Store::Entry::Float, "1", true},          // full volume
        {"BGM_VOLUME", Store::Entry::Float, "1.01", false},      // above full
        {"SE_VOLUME", Store::Entry::Float, "1.0000001", false},  // the next float above full
        {"SE_VOLUME", Store::Entry::Float, "-0.01", false},      // below silence
        {"KEY_MONEY_BELOW", Store::Entry::Int, "-1", false},     // a negative half
        {"KEY_MONEY_ABOVE", Store::Entry::Int, "99999", true},   // the most money a save holds
        {"KEY_BORROWD_TYPE0", Store::Entry::Int, "-1", true},    // an empty slot
        {"KEY_BORROWD_TYPE0", Store::Entry::Int, "-2", false},   // below an empty slot
        {"KEY_BORROWD_TYPE49", Store::Entry::Int, "28", true},   // the last customer type
        {"KEY_TUTORIAL_STATE", Store::Entry::Int, "-1", false},  // before a new game
        {"KEY_TUTORIAL_STATE", Store::Entry::Int, "11", false},  // an overlay's number, never stored
        {"KEY_BORROWD_TIME0", Store::Entry::Int, "-1", false},   // before the epoch
        {"KEY_TOTAL_MAIL", Store::Entry::Int, "-1", false},      // a negative count
    };
    for (const Case& c : cases) {
        const SaveFileProblem problem = CheckOne(c.key, c.kind, c.value);
        EXPECT_EQ(problem.kind, c.accepted ? SaveFileProblem::None : SaveFileProblem::OutOfRange)
            << c.key << " = " << c.value << ": " << problem.message;
    }
}

}  // namespace
