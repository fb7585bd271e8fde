// test_save_damage.cpp - what the store does with a save it cannot trust or
// cannot write, and the grouping of writes into one commit: for every damaged
// or unwritable case the store opens, the player gets a notice, a damaged
// file is kept byte-exact and the newest good backup is restored.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/SaveNotice.h"
#include "engine/store/store.h"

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
        store.setInt("KEY_MONEY_BELOW", 222);
        store.quietPoint(false);
        store.close();
        ASSERT_TRUE(fs::exists(path_ + ".backup-1"));
    }

    // Kept-aside files (the main file of each, not its log).
    std::vector<std::string> asideFiles() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("save.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos)
                found.push_back(e.path().string());
        }
        return found;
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
         [](auto&, auto& p) {
             // A killed session leaves two commits in the log; damage the first.
             pid_t child = fork();
             if (child == 0) {
                 Store s;
                 s.open(p);
                 s.setInt("KEY_MONEY_BELOW", 333);
                 s.flush();
                 s.setInt("KEY_MONEY_BELOW", 444);
                 s.flush();
                 raise(SIGKILL);
             }
             int status = 0;
             waitpid(child, &status, 0);
             FlipByte(p + "-wal", 32 + 24 + 100);
         },
         Status::WalDamaged, 222, true, false},
        {"another program's database",
         [](auto&, auto& p) {
             fs::remove(p);
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE players(id INTEGER, name TEXT); INSERT INTO players VALUES(1, 'x')",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         Status::Restored, 111, true, false},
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
            if (c.status == Status::Restored) EXPECT_GT(report.restoredTime, 0);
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
        store.quietPoint(true);  // nothing new committed: no new backup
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
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Store s;
            s.open(path_);
            s.setInt("KEY_MONEY_BELOW", 1000);
            s.flush();
            {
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
            }
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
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
