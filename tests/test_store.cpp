// test_store.cpp - the persistent key-value store: kinds and defaults,
// durability at flush, loss of only unflushed writes, recovery from damaged
// files, awkward keys and conversions between kinds.
#include <gtest/gtest.h>

#include <memory>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "engine/store/store.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Fixture that gives a test its own scratch folder and a store path inside it. The tests open
// bf::Store on path_ themselves, so they decide when it is flushed, closed or opened again. The
// byte helpers work on the file behind the store's back, which is how damage is made and checked.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist before dir_ and path_ are derived from it. SetUp also runs again
        // in the middle of a test that loops over cases, and both strings are then replaced along
        // with the folder.
        scratch_ = std::make_unique<ScratchDir>("store");
        ASSERT_TRUE(scratch_->ok());
        dir_ = scratch_->str();
        path_ = dir_ + "/save.db";
    }
    void TearDown() override { scratch_.reset(); }

    // Binary mode keeps the bytes unchanged for exact comparison. A file that can't be opened
    // gives an empty string, not an error.
    static std::string readBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Replaces the whole content, so a shorter text leaves no tail of the old file. Passing a
    // std::string keeps NUL bytes, because the length comes from the object and not from a
    // terminator.
    static void writeBytes(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Files in the test folder whose name starts with "save.db.corrupt-".
    std::vector<std::string> asideFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            // rfind with position 0 can only match at the start, so it is a prefix test. Names
            // containing "-wal" are skipped so that a companion file doesn't make one set-aside
            // store count as two.
            if (name.rfind("save.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }
    // A store file with `count` string entries, flushed and closed (so the
    // whole content sits in the main file).
    void makeFilledStore(int count) {
        bf::Store store;
        ASSERT_TRUE(store.open(path_));
        for (int i = 0; i < count; ++i) {
            // The 200-byte values cycle through the alphabet: entry 0 is all 'a', entry 27 is all
            // 'b'. With 300 entries the values alone come to 60000 bytes, enough for the damage
            // cases that cut the file in half or write beyond offset 4096.
            store.setString("KEY_FILL_" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
        }
        store.flush();
        store.close();
    }

    std::unique_ptr<ScratchDir> scratch_;
    std::string dir_;
    std::string path_;
};

// --- kinds and defaults ----------------------------------------------------------

TEST_F(StoreTest, AbsentKeysGiveTheDefaults) {
    // Each getter is tried without and with a caller's default. The explicit defaults differ from
    // the built-in ones (true against false, -7 against 0), so a getter that ignored its argument
    // would fail. The final check on entries() shows that reading an absent key doesn't create it.
    bf::Store store;
    ASSERT_TRUE(store.open(path_));
    EXPECT_FALSE(store.has("KEY_MONEY_ABOVE"));
    EXPECT_FALSE(store.getBool("Push"));
    EXPECT_TRUE(store.getBool("Push", true));
    EXPECT_EQ(store.getInt("KEY_MONEY_ABOVE"), 0);
    EXPECT_EQ(store.getInt("KEY_MONEY_ABOVE", -7), -7);
    EXPECT_EQ(store.getFloat("BGM_VOLUME"), 0.f);
    EXPECT_EQ(store.getFloat("BGM_VOLUME", 0.45f), 0.45f);
    EXPECT_EQ(store.getString("NAME"), "");
    EXPECT_EQ(store.getString("NAME", "none"), "none");
    EXPECT_TRUE(store.entries().empty());
}

TEST_F(StoreTest, EachKindIsVisibleBeforeFlushAndDurableAfterReopen) {
    {
        // The inner scope destroys this store before the second one opens the same path, so the
        // later reads can only come from the file.
        bf::Store store;
        ASSERT_TRUE(store.open(path_));
        store.setBool("KEY_ALL_CLEARD", true);
        store.setInt("KEY_MONEY_BELOW", -34567);
        store.setInt("KEY_MAX", INT32_MAX);
        store.setInt("KEY_MIN", INT32_MIN);
        store.setFloat("SE_VOLUME", 0.8f);
        // The explicit length 3 is needed because building the string from the literal alone would
        // stop at the NUL and store just "a". It checks that strings are kept by length.
        store.setString("NAME", std::string("a\0b", 3));
        // Visible at once, before any flush.
        EXPECT_TRUE(store.getBool("KEY_ALL_CLEARD"));
        EXPECT_EQ(store.getInt("KEY_MONEY_BELOW"), -34567);
        EXPECT_EQ(store.getFloat("SE_VOLUME"), 0.8f);
        store.flush();
        store.close();
        EXPECT_FALSE(store.isOpen());
        EXPECT_FALSE(store.has("NAME"));  // a closed store reads defaults
    }
    bf::Store store;
    ASSERT_TRUE(store.open(path_));
    EXPECT_TRUE(store.getBool("KEY_ALL_CLEARD"));
    EXPECT_EQ(store.getInt("KEY_MONEY_BELOW"), -34567);
    EXPECT_EQ(store.getInt("KEY_MAX"), INT32_MAX);
    EXPECT_EQ(store.getInt("KEY_MIN"), INT32_MIN);
    EXPECT_EQ(store.getFloat("SE_VOLUME"), 0.8f);
    EXPECT_EQ(store.getString("NAME"), std::string("a\0b", 3));

    std::vector<bf::Store::Entry> entries = store.entries();
    // Must stop the test on a mismatch: the loop below indexes keys[] by entries.size(), and the
    // fixed indexes 0, 3 and 5 need all six entries.
    ASSERT_EQ(entries.size(), 6u);
    // Listed in byte order of the keys, not in the order they were set; entries() is expected to
    // come back sorted this way.
    const char* keys[] = {"KEY_ALL_CLEARD", "KEY_MAX", "KEY_MIN", "KEY_MONEY_BELOW", "NAME", "SE_VOLUME"};
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].key, keys[i]);
    EXPECT_EQ(entries[0].kind, bf::Store::Entry::Bool);
    EXPECT_EQ(entries[0].text, "true");
    EXPECT_EQ(entries[3].kind, bf::Store::Entry::Int);
    EXPECT_EQ(entries[3].text, "-34567");
    EXPECT_EQ(entries[5].kind, bf::Store::Entry::Float);
    // The text is the short decimal form, not the digits of the nearest float, which would begin
    // 0.80000001.
    EXPECT_EQ(entries[5].text, "0.8");
}

TEST_F(StoreTest, OverwriteChangesKindAndEraseRemoves) {
    bf::Store store;
    ASSERT_TRUE(store.open(path_));
    // Writing the same key with another kind must replace the entry rather than add a second one.
    // Since GONE is erased before the flush, K is the only entry left, which is why entries()[0]
    // can be read below.
    store.setInt("K", 5);
    store.setString("K", "five");
    store.setBool("GONE", true);
    store.erase("GONE");
    // Erasing a key that was never set must not disturb the writes around it.
    store.erase("NEVER_THERE");
    store.flush();
    store.close();
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(store.getString("K"), "five");
    EXPECT_EQ(store.entries()[0].kind, bf::Store::Entry::String);
    EXPECT_FALSE(store.has("GONE"));
}

// --- losing only unflushed writes ----------------------------------------------------

TEST_F(StoreTest, CloseWithoutFlushLosesOnlyTheUnflushedWrites) {
    {
        bf::Store store;
        ASSERT_TRUE(store.open(path_));
        // These two writes form the flushed state. An overwrite, a new key and an erase then
        // follow without a flush, and after reopening all three must be undone: 200 goes back to
        // 100, the new key is absent and the erased flag is true again.
        store.setInt("KEY_MONEY_BELOW", 100);
        store.setBool("KEY_APP_BACK", true);
        store.flush();
        store.setInt("KEY_MONEY_BELOW", 200);  // overwritten, not flushed
        store.setInt("KEY_TOTAL_MAIL", 3);     // new, not flushed
        store.erase("KEY_APP_BACK");           // erased, not flushed
        store.close();
    }
    bf::Store store;
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(store.getInt("KEY_MONEY_BELOW"), 100);
    EXPECT_TRUE(store.getBool("KEY_APP_BACK"));
    EXPECT_FALSE(store.has("KEY_TOTAL_MAIL"));
}

TEST_F(StoreTest, KilledProcessKeepsFlushedWritesAndAReadableStore) {
    // The store is used in a child process so that it can die without any cleanup while the parent
    // survives to inspect the file. The child reports through its exit status, since a gtest
    // failure recorded there would not reach the parent.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bf::Store store;
        // _exit ends the child at once. Returning instead would let the copy of the test program
        // carry on with the remaining tests.
        if (!store.open(path_)) _exit(1);
        for (int i = 0; i < 500; ++i) store.setInt("KEY_BORROWD_TIME" + std::to_string(i), i);
        store.flush();
        // Overwrites all 500 flushed values with their negatives. Key 499 tells the two states
        // apart (499 against -499); key 0 can't, as -0 is 0, so its later check with default -1
        // only proves that the key is present.
        for (int i = 0; i < 500; ++i) store.setInt("KEY_BORROWD_TIME" + std::to_string(i), -i);
        store.setString("UNFLUSHED", "x");
        // SIGKILL can't be caught, so neither close() nor the destructor gets a chance to write
        // anything. The _exit(2) after it would show up as a normal exit and fail the WIFSIGNALED
        // check.
        raise(SIGKILL);  // no close, no destructor
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    bf::Store store;
    ASSERT_TRUE(store.open(path_));
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(store.getInt("KEY_BORROWD_TIME0", -1), 0);
    EXPECT_EQ(store.getInt("KEY_BORROWD_TIME499"), 499);
    EXPECT_FALSE(store.has("UNFLUSHED"));
    // Exactly 500 entries: the second loop reused the same keys, and UNFLUSHED was never flushed.
    EXPECT_EQ(store.entries().size(), 500u);
}

// --- damaged and missing files ------------------------------------------------------------

TEST_F(StoreTest, DamagedFileIsSetAsideAndAFreshStoreStarts) {
    // One way of spoiling a filled store file. The function gets the path after the store has been
    // closed, so it changes a file that the test no longer has open.
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
    };
    const Case cases[] = {
        {"garbage", [](const std::string& p) { writeBytes(p, std::string(5000, '\x5a')); }},
        {"text file", [](const std::string& p) { writeBytes(p, "{\"KEY_MONEY_BELOW\": 100}\n"); }},
        {"truncated to half", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"truncated inside the header", [](const std::string& p) { fs::resize_file(p, 40); }},
        {"header overwritten",
         [](const std::string& p) {
             std::string bytes = readBytes(p);
             // Writes 0xff, 0xfe and so on down to 0x9c over the first 100 bytes and leaves the
             // rest of the file as it was.
             for (size_t i = 0; i < 100; ++i) bytes[i] = static_cast<char>(0xff - i);
             writeBytes(p, bytes);
         }},
        {"pages overwritten",
         [](const std::string& p) {
             std::string bytes = readBytes(p);
             // Leaves the first 4096 bytes intact and changes every seventh byte after them, so
             // the start of the file still looks right and the damage has to be found further in.
             for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = '\x01';
             writeBytes(p, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case in a new folder. Otherwise the file set aside by an earlier case would
        // still be there and the count of one below would be wrong.
        TearDown();
        SetUp();
        makeFilledStore(300);
        c.damage(path_);
        // Taken before open(), because opening moves the damaged file away and puts a fresh store
        // at path_. The copy is later compared with the set-aside file to show that nothing in it
        // was altered.
        std::string damagedBytes = readBytes(path_);

        bf::Store store;
        EXPECT_TRUE(store.open(path_));
        EXPECT_TRUE(store.isOpen());
        EXPECT_TRUE(store.entries().empty());
        std::vector<std::string> aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), damagedBytes);

        // The fresh store works and persists.
        store.setInt("KEY_MONEY_BELOW", 42);
        store.flush();
        store.close();
        ASSERT_TRUE(store.open(path_));
        EXPECT_EQ(store.getInt("KEY_MONEY_BELOW"), 42);
        // Still one file: reopening the fresh store must not treat it as damaged too.
        EXPECT_EQ(asideFiles().size(), 1u);
    }
}

TEST_F(StoreTest, EmptyFileIsAFreshStoreNotDamage) {
    // A file of zero length holds nothing worth keeping, so open() must accept it in place and set
    // nothing aside.
    writeBytes(path_, "");
    bf::Store store;
    EXPECT_TRUE(store.open(path_));
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(StoreTest, MissingFolderIsCreated) {
    // Two folder levels are missing, one with a space in its name, so creating only the last level
    // would not be enough.
    std::string nested = dir_ + "/a/b c/save.db";
    bf::Store store;
    ASSERT_TRUE(store.open(nested));
    store.setInt("KEY_LOAN_BELOW", 3);
    store.flush();
    store.close();
    ASSERT_TRUE(store.open(nested));
    EXPECT_EQ(store.getInt("KEY_LOAN_BELOW"), 3);
}

TEST_F(StoreTest, UnusableFolderRunsInMemory) {
    // A regular file stands where the path needs a folder, so the folder can't be created and
    // open() has to fail.
    writeBytes(dir_ + "/not-a-folder", "x");
    bf::Store store;
    EXPECT_FALSE(store.open(dir_ + "/not-a-folder/save.db"));
    EXPECT_FALSE(store.isOpen());
    // Although open() returned false, the store still takes writes and gives them back, and
    // flush() is harmless. Callers can therefore go on after a failed open, but the values last
    // only as long as the object.
    store.setInt("KEY_MONEY_BELOW", 9);
    store.flush();
    EXPECT_EQ(store.getInt("KEY_MONEY_BELOW"), 9);
}

TEST_F(StoreTest, StoreInUseByAnotherConnectionIsNotSetAside) {
    bf::Store first;
    ASSERT_TRUE(first.open(path_));
    first.setInt("KEY_MONEY_BELOW", 1);
    first.flush();

    bf::Store second;
    // A store held by another connection makes open() fail just as an unusable path does, but it
    // must not be mistaken for damage: moving the file would take it away from its current user.
    // The same object can open it once the first is closed.
    EXPECT_FALSE(second.open(path_));
    EXPECT_TRUE(asideFiles().empty());
    first.close();
    ASSERT_TRUE(second.open(path_));
    EXPECT_EQ(second.getInt("KEY_MONEY_BELOW"), 1);
}

// --- keys and conversions -----------------------------------------------------------------

TEST_F(StoreTest, AwkwardKeysAreStoredVerbatim) {
    const std::string keys[] = {
        "KEY_TOTAL_ LOAN_MONEY_BELOW", "it's", "say \"hi\"", "'); DROP TABLE kv; --", "?1", "", "お金",
        " leading and trailing ",
    };
    {
        bf::Store store;
        ASSERT_TRUE(store.open(path_));
        int i = 0;
        // Values start at 1, so a lost key, which would read as the default 0, can't pass for a
        // stored one. Different numbers also reveal two keys that were merged.
        for (const std::string& key : keys) store.setInt(key, ++i);
        store.setString("quoted value", "'\"; DELETE FROM kv; --");
        store.flush();
    }
    bf::Store store;
    ASSERT_TRUE(store.open(path_));
    int i = 0;
    for (const std::string& key : keys) EXPECT_EQ(store.getInt(key), ++i) << "key [" << key << "]";
    EXPECT_EQ(store.getString("quoted value"), "'\"; DELETE FROM kv; --");
    // The first key has a space after "KEY_TOTAL_". The spelling without it must stay unknown,
    // which shows that keys aren't normalised.
    EXPECT_FALSE(store.has("KEY_TOTAL_LOAN_MONEY_BELOW"));
    EXPECT_EQ(store.entries().size(), std::size(keys) + 1);
}

TEST_F(StoreTest, ReadsOfAnotherKindConvert) {
    bf::Store store;
    ASSERT_TRUE(store.open(path_));
    store.setInt("int0", 0);
    store.setInt("int7", 7);
    store.setInt("intNeg", -3);
    store.setBool("boolT", true);
    store.setBool("boolF", false);
    store.setFloat("float", 2.75f);
    store.setFloat("floatNeg", -2.75f);
    store.setString("strNum", " 12 ");
    store.setString("strFloat", "0.5");
    store.setString("strTrue", "true");
    store.setString("strWord", "hello");

    struct Case {
        const char* key;
        bool asBool;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Defaults used for unconvertible values: bool true, int -99, float -1.
    const Case cases[] = {
        {"int0", false, 0, 0.f, "0"},
        {"int7", true, 7, 7.f, "7"},
        {"intNeg", true, -3, -3.f, "-3"},
        {"boolT", true, 1, 1.f, "true"},
        {"boolF", false, 0, 0.f, "false"},
        {"float", true, 2, 2.75f, "2.75"},
        {"floatNeg", true, -2, -2.75f, "-2.75"},
        {"strNum", true, 12, 12.f, " 12 "},
        {"strFloat", true, 0, 0.5f, "0.5"},
        {"strTrue", true, -99, -1.f, "true"},
        {"strWord", true, -99, -1.f, "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.getBool(c.key, true), c.asBool);
        EXPECT_EQ(store.getInt(c.key, -99), c.asInt);
        EXPECT_EQ(store.getFloat(c.key, -1.f), c.asFloat);
        EXPECT_EQ(store.getString(c.key, "default"), c.asString);
    }
    EXPECT_FALSE(store.getBool("boolF", true));
    // In the table "hello" reads as true with default true. Getting false here with default false
    // shows that the default decided it, not the word.
    EXPECT_FALSE(store.getBool("strWord", false));
}

TEST_F(StoreTest, NonFiniteFloatIsRefused) {
    bf::Store store;
    ASSERT_TRUE(store.open(path_));
    store.setFloat("BGM_VOLUME", 0.45f);
    // Neither NaN nor infinity may replace the stored 0.45. A NaN that got through would fail the
    // comparison, since NaN equals nothing.
    store.setFloat("BGM_VOLUME", std::nanf(""));
    store.setFloat("BGM_VOLUME", INFINITY);
    EXPECT_EQ(store.getFloat("BGM_VOLUME"), 0.45f);
}

}  // namespace
