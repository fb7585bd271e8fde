// test_save_damage.cpp - what the store does with a save it cannot trust or
// cannot write, and the grouping of writes into one commit: for every damaged
// or unwritable case the store opens, the player gets a notice, a damaged
// file is kept byte-exact and the newest good backup is restored.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/SaveNotice.h"
#include "engine/core/clock.h"
#include "engine/store/store.h"
#include "state/SaveFile.h"

namespace fs = std::filesystem;
using bf::Store;
using Status = bf::Store::OpenStatus;

namespace {

// The user a read-only case runs as (root may write anything).
constexpr uid_t kNobody = 65534;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A database made by `sql` at `path` (replacing what was there).
void MakeDatabase(const std::string& path, const char* sql) {
    fs::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
// A store of ours with its table and no entries; an SQLite file without tables.
constexpr const char* kStoreWithoutEntries =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
constexpr const char* kNoTables = "PRAGMA user_version = 7";

// A log header (32 bytes) with its checksum made to fit its first 24 bytes
// (SQLite's WAL checksum, in the byte order its magic number names).
std::string WithLogHeaderChecksum(std::string header) {
    auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(header[i])); };
    const bool bigEndian = byte(3) == 0x83;
    auto word = [&](size_t at) {
        return bigEndian ? byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3)
                         : byte(at + 3) << 24 | byte(at + 2) << 16 | byte(at + 1) << 8 | byte(at);
    };
    uint32_t s0 = 0, s1 = 0;
    for (size_t i = 0; i < 24; i += 8) {
        s0 += word(i) + s1;
        s1 += word(i + 4) + s0;
    }
    for (int k = 0; k < 4; ++k) {
        header[24 + k] = static_cast<char>(s0 >> (24 - 8 * k));
        header[28 + k] = static_cast<char>(s1 >> (24 - 8 * k));
    }
    return header;
}

void FlipByte(const std::string& path, size_t at) {
    std::string bytes = ReadBytes(path);
    ASSERT_LT(at, bytes.size());
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
    WriteBytes(path, bytes);
}

class SaveDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bf-save-damage-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        chmod(dir_.c_str(), 0755);
        path_ = dir_ + "/save.db";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A save whose newest backup holds money 111 and whose main file holds 222.
    void makeSaveWithBackup() {
        Store store;
        ASSERT_TRUE(store.open(path_));
        for (int i = 0; i < 200; ++i) store.setString("KEY_FILL_" + std::to_string(i), std::string(100, 'f'));
        store.setInt("KEY_MONEY_BELOW", 111);
        store.quietPoint(true);
        store.finishQuietWork();  // the backup holds 111
        store.setInt("KEY_MONEY_BELOW", 222);
        store.quietPoint(false);
        store.close();
        ASSERT_TRUE(fs::exists(path_ + ".backup-1"));
    }

    // The good backup moved down to backup-2; `bad` makes backup-1.
    void spoilNewestBackup(const std::function<void(const std::string& file)>& bad) {
        fs::rename(path_ + ".backup-1", path_ + ".backup-2");
        bad(path_ + ".backup-1");
    }

    // The bytes of every backup, "-" for one that is absent.
    std::string backupBytes() const {
        std::string all;
        for (int n = 1; n <= Store::kBackupCount; ++n) {
            const std::string b = path_ + ".backup-" + std::to_string(n);
            all += (fs::exists(b) ? ReadBytes(b) : "-") + "|";
        }
        return all;
    }

    // Kept-aside files (the main file of each, not its log): damaged saves,
    // and main files whose log was lost.
    std::vector<std::string> asideFiles() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            const bool aside = name.rfind("save.db.corrupt-", 0) == 0 || name.rfind("save.db.log-missing-", 0) == 0;
            if (aside && name.find("-wal") == std::string::npos) found.push_back(e.path().string());
        }
        return found;
    }

    // A session on the save that plays `play` and is killed: what it
    // committed since its last quiet point is in the log only.
    void killedSession(const std::function<void(Store&)>& play) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Store s;
            s.open(path_);
            play(s);
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    // One that commits `moneys` one after another.
    void playAndKill(std::initializer_list<int> moneys) {
        const std::vector<int> each(moneys);
        killedSession([&](Store& s) {
            for (int money : each) {
                s.setInt("KEY_MONEY_BELOW", money);
                s.flush();
            }
        });
    }

    std::string dir_, path_;
};

TEST_F(SaveDamageTest, EachDamagedOrUnwritableSaveIsToldKeptAndRestored) {
    struct Case {
        const char* name;
        std::function<void(const std::string& dir, const std::string& path)> spoil;
        Status status;
        int money;              // KEY_MONEY_BELOW after opening (-1: none loaded)
        bool keptAside;         // a damaged copy is kept byte-exact
        bool fileUntouched;     // the save itself is left exactly as it was
        bool asNobody = false;  // opened by a user who may not write the save
    };
    const Case cases[] = {
        {"truncated", [](auto&, auto& p) { fs::resize_file(p, fs::file_size(p) / 2); }, Status::Restored, 111, true,
         false},
        {"a flipped header byte", [](auto&, auto& p) { FlipByte(p, 3); }, Status::Restored, 111, true, false},
        {"flipped bytes in the pages",
         [](auto&, auto& p) {
             for (size_t at = 4096 + 13; at < fs::file_size(p); at += 4096) FlipByte(p, at);
         },
         Status::Restored, 111, true, false},
        {"a damaged log",
         [this](auto&, auto& p) {
             // A killed session leaves two commits in the log; damage the first.
             playAndKill({333, 444});
             FlipByte(p + "-wal", 32 + 24 + 100);
         },
         Status::WalDamaged, 222, true, false},
        {"a lost log",
         [this](auto&, auto& p) {
             playAndKill({333, 444});
             fs::remove(p + "-wal");
         },
         Status::WalMissing, 222, true, false},
        {"a main file emptied beside its log",
         [this](auto&, auto& p) {
             playAndKill({333, 444});
             fs::resize_file(p, 0);
         },
         Status::Restored, 222, true, false},  // the killed session backed up 222 at its launch
        {"a main file cut to 100 bytes beside its log",
         [this](auto&, auto& p) {
             playAndKill({333, 444});
             fs::resize_file(p, 100);
         },
         Status::Restored, 222, true, false},  // the killed session backed up 222 at its launch
        {"a table without constraints",
         [](auto&, auto& p) {
             MakeDatabase(p, "CREATE TABLE kv(key, kind, value); INSERT INTO kv VALUES('KEY_MONEY_BELOW', 1, 555)");
         },
         Status::Restored, 111, true, false},
        {"a log cut to its header",
         [this](auto&, auto& p) {
             playAndKill({333, 444});
             fs::resize_file(p + "-wal", 32);
         },
         Status::WalMissing, 222, true, false},
        {"another program's database",
         [](auto&, auto& p) {
             MakeDatabase(p, "CREATE TABLE players(id INTEGER, name TEXT); INSERT INTO players VALUES(1, 'x')");
         },
         Status::Restored, 111, true, false},
        // A save that holds no game hides none that a backup holds.
        {"empty (0 bytes)", [](auto&, auto& p) { fs::resize_file(p, 0); }, Status::Restored, 111, true, false},
        {"a store without entries", [](auto&, auto& p) { MakeDatabase(p, kStoreWithoutEntries); }, Status::Restored,
         111, true, false},
        {"an SQLite file without tables", [](auto&, auto& p) { MakeDatabase(p, kNoTables); }, Status::Restored, 111,
         true, false},
        {"missing", [](auto&, auto& p) { fs::remove(p); }, Status::MissingRestored, 111, false, false},
        // Backups that hold no game are skipped and left as they are.
        {"truncated, the newest backup empty (0 bytes)",
         [this](auto&, auto& p) {
             fs::resize_file(p, fs::file_size(p) / 2);
             spoilNewestBackup([](auto& b) { WriteBytes(b, ""); });
         },
         Status::Restored, 111, true, false},
        {"truncated, the newest backup without tables",
         [this](auto&, auto& p) {
             fs::resize_file(p, fs::file_size(p) / 2);
             spoilNewestBackup([](auto& b) { MakeDatabase(b, kNoTables); });
         },
         Status::Restored, 111, true, false},
        {"missing, the newest backup without entries",
         [this](auto&, auto& p) {
             fs::remove(p);
             spoilNewestBackup([](auto& b) { MakeDatabase(b, kStoreWithoutEntries); });
         },
         Status::MissingRestored, 111, false, false},
        {"empty, the only backup empty too",
         [](auto&, auto& p) {
             fs::resize_file(p, 0);
             WriteBytes(p + ".backup-1", "");
         },
         Status::DamagedFresh, -1, true, false},
        // No new game starts over a good backup: the next launch tries again.
        {"truncated, the backup cannot be put in place",
         [](auto&, auto& p) {
             fs::resize_file(p, fs::file_size(p) / 2);
             fs::create_directory(p + ".restoring");
         },
         Status::NoFolder, -1, true, false},
        {"read-only", [](auto&, auto& p) { chmod(p.c_str(), 0444); }, Status::ReadOnly, 222, false, true, true},
        {"a folder in its place",
         [](auto&, auto& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         Status::NotAFile, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        makeSaveWithBackup();
        c.spoil(dir_, path_);
        const std::string before = fs::is_regular_file(path_) ? ReadBytes(path_) : "";
        const std::string walBefore = fs::exists(path_ + "-wal") ? ReadBytes(path_ + "-wal") : "";
        const std::string backupsBefore = backupBytes();

        if (c.asNobody) {
            // The check runs in a child that gives up root.
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(10);
                Store s;
                const bool writable = s.open(path_);
                const bool told = !SaveNotice::TextFor(s.openReport()).empty();
                _exit(!writable && told && s.openReport().status == c.status &&
                              s.getInt("KEY_MONEY_BELOW", -1) == c.money
                          ? 0
                          : 11);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        } else {
            Store store;
            store.open(path_);
            const Store::OpenReport& report = store.openReport();
            EXPECT_EQ(report.status, c.status);
            EXPECT_FALSE(SaveNotice::TextFor(report).empty()) << "the player is told";
            EXPECT_EQ(store.getInt("KEY_MONEY_BELOW", -1), c.money);
            if (c.status == Status::Restored || c.status == Status::MissingRestored) {
                EXPECT_GT(report.restoredTime, 0);
                EXPECT_NE(SaveNotice::TextFor(report).find("のバックアップ）"), std::string::npos) << "told which";
            }
            // Only a save opened as it is gets a launch backup.
            const bool backedUp =
                c.status == Status::Opened || c.status == Status::WalDamaged || c.status == Status::WalMissing;
            if (!backedUp) EXPECT_EQ(backupBytes(), backupsBefore) << "the backups are left as they are";
            if (c.status == Status::WalMissing) EXPECT_GT(report.checkpointTime, 0);
            if (c.keptAside) {
                ASSERT_EQ(asideFiles().size(), 1u);
                EXPECT_EQ(report.keptAs, asideFiles()[0]);
                EXPECT_EQ(ReadBytes(report.keptAs), before) << "kept byte-exact";
                if (!walBefore.empty()) EXPECT_EQ(ReadBytes(report.keptAs + "-wal"), walBefore);
            } else {
                EXPECT_TRUE(asideFiles().empty());
            }
            store.close();
        }
        if (c.fileUntouched) EXPECT_EQ(ReadBytes(path_), before);
        if (c.status == Status::NotAFile) EXPECT_TRUE(fs::is_directory(path_)) << "the folder is left alone";
    }
}

// A main file emptied beside its log is damage like any other: told, the
// newest good backup played, and the launches after it back up that game, so
// the backups stay good ones.
TEST_F(SaveDamageTest, AMainFileEmptiedBesideItsLogLeavesTheBackupsGood) {
    makeSaveWithBackup();
    for (int launch = 0; launch < Store::kBackupCount; ++launch) {
        Store s;
        ASSERT_TRUE(s.open(path_));  // each launch of a good save backs it up
    }
    playAndKill({333, 444});
    fs::resize_file(path_, 0);
    {
        Store s;
        ASSERT_TRUE(s.open(path_));
        EXPECT_EQ(s.openReport().status, Status::Restored);
        EXPECT_FALSE(SaveNotice::TextFor(s.openReport()).empty());
        EXPECT_EQ(s.getInt("KEY_MONEY_BELOW", -1), 222);
    }
    for (int launch = 0; launch < Store::kBackupCount; ++launch) {
        Store s;
        ASSERT_TRUE(s.open(path_));
        EXPECT_EQ(s.openReport().status, Status::Opened);
        EXPECT_EQ(s.getInt("KEY_MONEY_BELOW", -1), 222);
    }
    for (int n = 1; n <= Store::kBackupCount; ++n) {
        std::vector<Store::Entry> entries;
        std::string why;
        const std::string backup = path_ + ".backup-" + std::to_string(n);
        ASSERT_TRUE(Store::readSaveFile(backup, &entries, &why)) << backup << ": " << why;
        EXPECT_GT(entries.size(), 200u) << backup << " holds the game";
    }
}

// A launch checks every entry against the game's key table: one the game
// could never have written is dropped (its default plays), told, and kept in
// a copy of the save as found; other entries and unknown keys play on.
TEST_F(SaveDamageTest, EntriesTheGameCouldNeverHaveWrittenAreDroppedAtLaunch) {
    struct Case {
        const char* name;
        std::function<void(Store&)> write;
        const char* key;
        bool dropped;
    };
    const Case cases[] = {
        {"text as the tutorial state", [](Store& s) { s.setString("KEY_TUTORIAL_STATE", "abc"); }, "KEY_TUTORIAL_STATE",
         true},
        {"a territory level of 11", [](Store& s) { s.setInt("KEY_MAP_LEVEL2", 11); }, "KEY_MAP_LEVEL2", true},
        {"a volume over 1", [](Store& s) { s.setFloat("BGM_VOLUME", 1.5f); }, "BGM_VOLUME", true},
        {"a negative money half", [](Store& s) { s.setInt("KEY_MONEY_BELOW", -5); }, "KEY_MONEY_BELOW", true},
        {"a ledger type past the last customer", [](Store& s) { s.setInt("KEY_BORROWD_TYPE4", 29); },
         "KEY_BORROWD_TYPE4", true},
        {"a number as a flag", [](Store& s) { s.setInt("Push", 1); }, "Push", true},
        {"a level at Lv.MAX", [](Store& s) { s.setInt("KEY_MAP_LEVEL2", 10); }, "KEY_MAP_LEVEL2", false},
        {"a key the game does not name", [](Store& s) { s.setString("SOMETHING_ELSE", "x"); }, "SOMETHING_ELSE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        {
            Store s;
            ASSERT_TRUE(s.open(path_));
            s.setInt("KEY_MONEY_ABOVE", 12);
            c.write(s);
            s.flush();
        }
        const std::string before = ReadBytes(path_);
        Store store;
        store.setEntryCheck(SaveEntryProblem);
        ASSERT_TRUE(store.open(path_));
        const Store::OpenReport& report = store.openReport();
        EXPECT_EQ(report.status, Status::Opened);
        EXPECT_EQ(store.getInt("KEY_MONEY_ABOVE"), 12) << "the rest plays on";
        if (c.dropped) {
            EXPECT_EQ(report.droppedKeys, std::vector<std::string>{c.key});
            EXPECT_FALSE(store.has(c.key)) << "its default plays";
            EXPECT_NE(SaveNotice::TextFor(report).find("初期値に戻しました"), std::string::npos);
            ASSERT_FALSE(report.droppedKeptAs.empty());
            EXPECT_EQ(ReadBytes(report.droppedKeptAs), before) << "kept as found";
        } else {
            EXPECT_TRUE(report.droppedKeys.empty());
            EXPECT_TRUE(store.has(c.key));
            EXPECT_TRUE(SaveNotice::TextFor(report).empty());
        }
        store.close();
        // Dropped for good: the next launch is an ordinary one.
        ASSERT_TRUE(store.open(path_));
        EXPECT_TRUE(store.openReport().droppedKeys.empty());
        store.close();
    }
}

// A lost log is told only when commits after the main file's last checkpoint
// were made and are gone; every other way the log can be absent or empty at
// launch is a save like any other.
TEST_F(SaveDamageTest, ALostLogIsToldOnlyWhenCommitsWereLost) {
    struct Case {
        const char* name;
        std::function<void()> play;  // after makeSaveWithBackup (money 222)
        Status status;
        int money;
    };
    const Case cases[] = {
        {"a clean close", [] {}, Status::Opened, 222},
        {"a kill with the log in place",
         [this] {
             playAndKill({333, 444});
         },
         Status::Opened, 444},
        {"a kill after a quiet point, log removed",
         [this] {
             killedSession([](Store& s) {
                 s.setInt("KEY_MONEY_BELOW", 333);
                 s.quietPoint(false);
                 s.finishQuietWork();
             });
             fs::remove(path_ + "-wal");
         },
         Status::Opened, 333},
        {"a kill between the log mark and the first commit after a checkpoint",
         [this] {
             // The first commit of the session is the first since the launch's checkpoint.
             setenv("BF_STORE_KILL_BEFORE_COMMIT", std::to_string(Store::commitsMade() + 1).c_str(), 1);
             killedSession([](Store& s) {
                 s.setInt("KEY_MONEY_BELOW", 333);
                 s.flush();
             });
             unsetenv("BF_STORE_KILL_BEFORE_COMMIT");
         },
         Status::Opened, 222},
        {"a log started afresh, killed before its first commit landed",
         [this] {
             // SQLite starts a log afresh (new salts) only once every frame of
             // it is in the main file: a header with other salts than the mark
             // names, and no commit, lost nothing.
             playAndKill({333});
             std::string header = ReadBytes(path_ + "-wal").substr(0, 32);
             ASSERT_EQ(header.size(), 32u);
             header[16] = static_cast<char>(header[16] ^ 0x5a);
             WriteBytes(path_ + "-wal", WithLogHeaderChecksum(header));
         },
         Status::Opened, 222},
        {"a kill during a checkpoint, before the mark was rewritten",
         [this] {
             // The main file holds a later checkpoint than the mark names.
             WriteBytes(path_ + ".log-mark", "log-after 1\n");
             fs::remove(path_ + "-wal");
         },
         Status::Opened, 222},
        {"a lost log on the first day",
         [this] {
             TearDown();
             SetUp();
             playAndKill({333});
             fs::remove(path_ + "-wal");
         },
         Status::WalMissing, -1},
    };
    // The sessions above play on a clock of their own; the launch that
    // finds the loss comes a day later.
    constexpr int64_t kPlayed = 1800000000, kLaunched = kPlayed + 86400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        bf::clock::set(kPlayed);
        makeSaveWithBackup();
        c.play();
        bf::clock::set(kLaunched);
        Store store;
        ASSERT_TRUE(store.open(path_));
        EXPECT_EQ(store.openReport().status, c.status);
        EXPECT_EQ(store.getInt("KEY_MONEY_BELOW", -1), c.money);
        if (c.status == Status::Opened) {
            EXPECT_TRUE(SaveNotice::TextFor(store.openReport()).empty()) << "nothing told";
            EXPECT_TRUE(asideFiles().empty()) << "nothing set aside";
        }
        if (c.status == Status::WalMissing) {
            // Told since when: the killed session's launch, in local time.
            EXPECT_EQ(store.openReport().checkpointTime, kPlayed);
            const std::tm t = bf::clock::local(kPlayed);
            const std::string when = std::to_string(t.tm_year + 1900) + "年" + std::to_string(t.tm_mon + 1) + "月" +
                std::to_string(t.tm_mday) + "日";
            const std::string text = SaveNotice::TextFor(store.openReport());
            EXPECT_EQ(text.find(when), 0u) << text;
            EXPECT_NE(text.find("より後の\n進行の記録が見つかりませんでした"), std::string::npos) << text;
        }
        store.close();
        bf::clock::useSystem();
        // Told once: the next launch is an ordinary one.
        ASSERT_TRUE(store.open(path_));
        EXPECT_EQ(store.openReport().status, Status::Opened);
        store.close();
    }
}

// Every way progress can stop reaching the save while the game runs makes
// writeFailing() true at the next commit; when the save takes writes again it
// clears, and what was played in between is in the file.
TEST_F(SaveDamageTest, WritesThatStopReachingTheSaveAreToldAndRecover) {
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> spoil;
        std::function<void(const std::string& dir)> mend;  // null: cannot be mended
    };
    const Case cases[] = {
        {"a full disk",
         [](auto&) {
             // Every write to a file fails as on a full disk.
             signal(SIGXFSZ, SIG_IGN);
             rlimit none{0, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &none);
         },
         [](auto&) {
             rlimit any{RLIM_INFINITY, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &any);
         }},
        {"the folder moved away", [](auto& d) { fs::rename(d, d + "-away"); },
         [](auto& d) { fs::rename(d + "-away", d); }},
        {"the save removed", [](auto& d) { fs::remove(d + "/save.db"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Each case runs in a child: a full disk is the whole process's.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failed = 0;  // one bit per check that failed
            Store s;
            s.open(path_);
            s.setInt("KEY_MONEY_BELOW", 1);
            s.flush();
            if (s.writeFailing()) failed |= 1;
            c.spoil(dir_);
            s.setInt("KEY_MONEY_BELOW", 2);
            s.flush();
            if (!s.writeFailing()) failed |= 2;
            s.setInt("KEY_MONEY_BELOW", 3);
            s.flush();
            if (!s.writeFailing()) failed |= 4;
            if (c.mend) {
                c.mend(dir_);
                s.setInt("KEY_MONEY_BELOW", 4);
                s.flush();
                if (s.writeFailing()) failed |= 8;
                s.close();
                Store again;
                again.open(path_);
                if (again.getInt("KEY_MONEY_BELOW") != 4) failed |= 16;
            }
            _exit(failed);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "bits of the checks that failed";
    }
}

// A save that holds no game, launched and quit again and again as a player
// would: the game with progress stays in the save and in every backup, and a
// new game never rotates through them.
TEST_F(SaveDamageTest, ASaveThatHoldsNoGameNeverPushesTheGameOutOfTheBackups) {
    // One launch of the game: open (a launch backup), the first write of a
    // new game when the save has none, background and quit (backups).
    auto session = [this](const std::function<void(Store&)>& during = nullptr) {
        Store s;
        s.open(path_);
        const Status status = s.openReport().status;
        if (!s.has("KEY_TUTORIAL_STATE")) s.setInt("KEY_TUTORIAL_STATE", 0);
        if (during) during(s);
        s.quietPoint(true);
        s.setInt("KEY_TOTAL_MAIL", s.getInt("KEY_TOTAL_MAIL") + 1);
        s.quietPoint(true);
        s.close();
        return status;
    };
    struct Case {
        const char* name;
        std::function<void()> before;        // after the game was played, before a launch
        std::function<void(Store&)> during;  // or inside a launch
        Status status;                       // what the launch that finds it says
    };
    const Case cases[] = {
        {"emptied", [this] { fs::resize_file(path_, 0); }, nullptr, Status::Restored},
        {"removed", [this] { fs::remove(path_); }, nullptr, Status::MissingRestored},
        {"removed while the game runs", nullptr, [this](Store&) { fs::remove(path_); }, Status::MissingRestored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        {
            Store s;
            ASSERT_TRUE(s.open(path_));
            s.setInt("KEY_TUTORIAL_STATE", 10);
            s.setInt("KEY_MONEY_ABOVE", 10);
            s.flush();
            s.close();
        }
        for (int i = 0; i < 3; ++i) session();
        if (c.before) c.before();
        const Status spoiled = session(c.during);
        // The first launch that finds the save spoiled restores and tells it.
        EXPECT_EQ(c.during ? session() : spoiled, c.status);
        for (int i = 0; i < Store::kBackupCount + 1; ++i) EXPECT_EQ(session(), Status::Opened);
        std::vector<Store::Entry> entries;
        std::string why;
        for (int n = 0; n <= Store::kBackupCount; ++n) {
            const std::string file = n == 0 ? path_ : path_ + ".backup-" + std::to_string(n);
            SCOPED_TRACE(file);
            ASSERT_TRUE(Store::readSaveFile(file, &entries, &why)) << why;
            bool progress = false;
            for (const Store::Entry& e : entries) progress = progress || (e.key == "KEY_MONEY_ABOVE" && e.text == "10");
            EXPECT_TRUE(progress);
        }
    }
}

TEST_F(SaveDamageTest, ASecondCopyIsToldAndNothingIsLoadedOrWritten) {
    makeSaveWithBackup();
    Store first;
    ASSERT_TRUE(first.open(path_));
    first.setInt("KEY_MONEY_BELOW", 555);
    first.flush();
    const std::string before = ReadBytes(path_);

    Store second;
    EXPECT_FALSE(second.open(path_));
    EXPECT_EQ(second.openReport().status, Status::Locked);
    EXPECT_FALSE(SaveNotice::CanPlayAfter(second.openReport()));
    EXPECT_FALSE(SaveNotice::TextFor(second.openReport()).empty());
    EXPECT_FALSE(second.has("KEY_MONEY_BELOW"));
    second.setInt("KEY_MONEY_BELOW", 1);
    second.flush();
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(ReadBytes(path_), before);
    first.close();
}

TEST_F(SaveDamageTest, BackupsRollAndStayBounded) {
    Store store;
    ASSERT_TRUE(store.open(path_));
    for (int i = 1; i <= 6; ++i) {
        store.setInt("KEY_MONEY_BELOW", i);
        store.quietPoint(true);
        store.finishQuietWork();
        store.quietPoint(true);  // nothing new committed: no new backup
        store.finishQuietWork();
    }
    store.close();
    for (int n = 1; n <= Store::kBackupCount; ++n) {
        Store b;
        ASSERT_TRUE(b.open(path_ + ".backup-" + std::to_string(n)));
        EXPECT_EQ(b.getInt("KEY_MONEY_BELOW"), 7 - n);
        b.close();
    }
    EXPECT_FALSE(fs::exists(path_ + ".backup-" + std::to_string(Store::kBackupCount + 1)));
}

TEST_F(SaveDamageTest, ATransactionIsOneCommitAndAKillInsideLosesAllOfIt) {
    for (bool killInside : {true, false}) {
        SCOPED_TRACE(killInside ? "killed inside" : "killed after");
        TearDown();
        SetUp();
        killedSession([&](Store& s) {
            s.setInt("KEY_MONEY_BELOW", 1000);
            s.flush();
            Store::Transaction action(s);
            s.setInt("KEY_MONEY_BELOW", 900);
            s.flush();  // waits for the end of the action
            {
                Store::Transaction inner(s);
                s.setInt("KEY_BORROWD_TYPE0", 3);
            }
            s.setInt("KEY_BORROWD_MONEY0", 100);
            s.flush();
            if (killInside) raise(SIGKILL);
        });
        Store store;
        ASSERT_TRUE(store.open(path_));
        EXPECT_EQ(store.getInt("KEY_MONEY_BELOW"), killInside ? 1000 : 900);
        EXPECT_EQ(store.has("KEY_BORROWD_TYPE0"), !killInside);
        EXPECT_EQ(store.has("KEY_BORROWD_MONEY0"), !killInside);
    }
}

TEST_F(SaveDamageTest, SixtyFourBitIntegersAndOldThirtyTwoBitValuesRead) {
    Store store;
    ASSERT_TRUE(store.open(path_));
    const int64_t after2038 = 2147483648LL + 3600;
    store.setInt64("KEY_BORROWD_TIME0", after2038);
    store.setInt("KEY_BORROWD_TIME1", 2000000000);
    store.flush();
    store.close();
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(store.getInt64("KEY_BORROWD_TIME0"), after2038);
    EXPECT_EQ(store.getInt64("KEY_BORROWD_TIME1"), 2000000000);
    EXPECT_EQ(store.getInt("KEY_BORROWD_TIME0"), INT_MAX) << "held inside int's range";
}

}  // namespace
