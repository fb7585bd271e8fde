// store.h - the persistent key-value store the game saves into.
//
// Every saved value (money, counters, flags, timestamps, settings) is one
// entry: a bool, int, float or string under a free-form key. A write is
// visible to reads at once and becomes durable at flush(); a process killed
// before a flush loses only the writes since the last flush, never the store.
// A store file that cannot be read is set aside under another name and the
// game goes on with a fresh store instead of crashing.
//
// The file is an SQLite database in WAL mode. The in-memory map is the truth
// for reads; writes go into an open transaction that flush() commits.
//
// What it promises beyond that:
// - A Store::Transaction groups the writes of one player action into one
//   commit: a kill inside it loses the whole action, never half of it.
// - Nothing is written to a file before it has been checked: a file that is
//   not a readable store of ours (damaged, or of another schema) is set aside
//   byte-exact and the newest good rolling backup takes its place.
// - A save that holds no game (missing, 0 bytes, a store without entries)
//   never hides a backup that holds one: the newest good backup is restored
//   and openReport() says so. A backup is good when it is a readable store of
//   ours with at least one entry; the others are left as they are.
// - A save that is fine but cannot be written (read-only, a folder in its
//   place, in use by a second copy of the game) is never set aside or
//   replaced; openReport() says what happened so the game can tell the player.
// - Checkpoints and backups happen only at open(), close() and quietPoint(),
//   which the program calls when nothing is animating (background, quit, a
//   scene change); quietPoint() hands them to a thread of the store's own
//   (a second connection to the save), so a frame never waits for them. A
//   commit still returns only once it is in the save.
// - A log lost after commits were made (deleted between a kill and the next
//   launch) is noticed: the main file is kept aside byte-exact, played on,
//   and openReport() says since when progress is missing.
// - writeFailing() says when progress stops reaching the save during play.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace bf {

namespace store_detail {
class StoreWorker;
}

class Store {
public:
    struct Entry {
        std::string key;
        enum Kind { Bool, Int, Float, String } kind;
        std::string text;  // the value as text: "true"/"false", decimal, shortest float, or the string
    };

    // What open() found, for the player to be told.
    enum class OpenStatus {
        Closed,           // open() not called yet
        Opened,           // an existing save loaded
        Fresh,            // no save yet: a new one was made
        Restored,         // the save was damaged or held no game: kept aside, the newest good backup restored
        MissingRestored,  // no save was found but a good backup was: it was restored
        DamagedFresh,     // the save was damaged and no good backup exists: kept aside, a new save made
        WalDamaged,       // the save's log was damaged: both kept aside, every readable commit kept
        WalMissing,       // the save's log was lost with commits in it: the main file kept aside and played on
        ReadOnly,         // the save (or its folder) cannot be written: loaded, played in memory only
        Locked,           // another copy of the game has the save open: nothing loaded, nothing written
        NotAFile,         // a folder or device sits where the save should be: played in memory only
        NoFolder,         // the save's folder cannot be made: played in memory only
    };
    struct OpenReport {
        OpenStatus status = OpenStatus::Closed;
        std::string keptAs;        // where a damaged file was set aside ("" when none)
        int64_t restoredTime = 0;  // epoch second the restored backup was made (Restored, MissingRestored)
        // Epoch second of the main file's last checkpoint: what was played
        // after it is missing (WalMissing; 0 when the save never had one).
        int64_t checkpointTime = 0;
        std::string detail;  // the reason, for the log
        // Entries that failed the entry check (setEntryCheck): dropped, so
        // their defaults play, and kept in the copy of the save as found.
        std::vector<std::string> droppedKeys;
        std::string droppedKeptAs;
    };

    // Groups every write made while it lives into one commit, made when the
    // outermost one ends. Flushes inside it wait for that end. Nested scopes
    // join the outer one.
    class Transaction {
    public:
        explicit Transaction(Store& store = Store::shared());
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Store& store_;
    };

    // Rolling backups kept next to the save: path + ".backup-1" (newest) ... "-3".
    static constexpr int kBackupCount = 3;

    // The game's one store, kept for the whole process (never destroyed, so
    // it can still be written from other singletons' destructors).
    static Store& shared();

    Store();
    // Flushes and closes.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (creating it and its folder if needed) the store file at `path`
    // and loads it. A damaged file is logged, renamed to path + ".corrupt-<epoch>"
    // and replaced by the newest good backup, or by a fresh store when there is
    // none; so is a 0-byte file or a store without entries while a good backup
    // exists, and a missing save is replaced by that backup. A good backup
    // that cannot be copied into place leaves the store in memory only (the
    // next launch tries again). Returns false when the values are not backed
    // by a writable file (read-only, locked, unusable); the store then keeps
    // working in memory only. openReport() tells which case it was.
    bool open(const std::string& path);
    const OpenReport& openReport() const { return report_; }
    // What the program keeps, for open() to check every entry against: the
    // reason an entry could never have been written by it ("" when it could).
    // Unset: every entry plays.
    void setEntryCheck(std::function<std::string(const Entry&)> check) { entryCheck_ = std::move(check); }
    // Closes WITHOUT flushing: writes since the last flush are lost, as if the
    // process had been killed. Reads afterwards give the defaults.
    void close();
    // True while a store file backs the values (false when closed or in memory only).
    bool isOpen() const;
    // The path given to the last open(), "" before.
    const std::string& path() const { return path_; }

    // Reads; `def` when the key is absent. A value stored as another kind is
    // converted: numbers to bool as != 0, bool to 1/0, float to int by
    // truncation, strings parsed ("true"/"false" or a number), anything to text.
    bool getBool(const std::string& key, bool def = false) const;
    int getInt(const std::string& key, int def = 0) const;
    // An integer in 64 bits (epoch seconds); getInt() holds it inside int's range.
    int64_t getInt64(const std::string& key, int64_t def = 0) const;
    float getFloat(const std::string& key, float def = 0.f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;

    // Writes, visible at once, durable at the next flush(). A non-finite float
    // is refused with a warning.
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setInt64(const std::string& key, int64_t value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    bool has(const std::string& key) const;
    void erase(const std::string& key);

    // Makes every write so far durable (commits the open transaction); inside
    // a Transaction the commit waits for its end.
    void flush();
    // True after a commit failed (full disk) or went into a save file that is
    // no longer at its path (moved or removed while the game runs): the
    // player must be told that progress is not being saved. Cleared by the
    // next commit that reaches the save.
    bool writeFailing() const { return writeFailing_; }

    // A moment when nothing is animating: commits, moves the log into the main
    // file (so a lost or damaged log costs nothing) and, with `backup`, makes a
    // rolling backup when anything was committed since the last one.
    void quietPoint(bool backup);
    // Waits for the checkpoints and backups quietPoint() handed to the
    // store's thread (close() waits too).
    void finishQuietWork();

    // Called after every flush that committed writes (the browser copies the
    // save folder to IndexedDB then). Empty to stop.
    void setFlushListener(std::function<void()> listener) { flushListener_ = std::move(listener); }

    // How long the calling (main) thread waited on the save files inside
    // flush() and quietPoint(), the store's share of the frames, since the
    // last resetWaits() (open() and close() are not counted: launch and quit).
    struct Waits {
        double longestSeconds = 0;
        double longestCommitSeconds = 0;  // of the waits that were one commit (a flush alone)
        double totalSeconds = 0;
        long long count = 0;
        long long overBudget = 0;  // waits longer than kWaitBudgetSeconds
    };
    // A frame's share of time for the store.
    static constexpr double kWaitBudgetSeconds = 0.002;
    const Waits& waits() const { return waits_; }
    void resetWaits() { waits_ = Waits(); }

    // Commits made by this process so far, across reopens (what the fault
    // injection of the crash campaign counts).
    static long long commitsMade();

    // All entries sorted by key (for the automation state dump).
    std::vector<Entry> entries() const;

    // Writes a self-contained copy of the save as committed so far to `file`
    // (SQLite's online backup), for a moment the player may want to go back
    // to. Commits first; refused inside a Transaction. False (and nothing left
    // at `file`) when there is no open save or the copy fails.
    bool backupTo(const std::string& file);
    // Reads every entry of a save file of ours (a save or one of its backups),
    // sorted by key, without writing to it. False with the reason when it is
    // not a readable save of ours.
    static bool readSaveFile(const std::string& file, std::vector<Entry>* out, std::string* why);

private:
    std::function<void()> flushListener_;
    std::function<std::string(const Entry&)> entryCheck_;
    // The save's main file and log as open() found them, before SQLite read
    // them: what a copy kept aside holds.
    struct AsFound {
        bool whole = false;  // false when the files were too large to read whole
        std::string main, log;
        static constexpr int64_t kMaxAsFoundBytes = 64 << 20;
        bool read(const std::string& path);
    };
    AsFound asFound_;
    struct Value {
        Entry::Kind kind = Entry::Int;
        int64_t number = 0;  // Bool (0/1) and Int
        float real = 0.f;    // Float
        std::string text;    // String
        bool operator==(const Value& other) const;
    };
    struct Database;  // the SQLite connection and its prepared statements

    enum class OpenResult { Ok, Damaged, Locked, Failed };
    OpenResult openFile(const std::string& path, std::string* why);
    bool loadReadOnly(const std::string& path, std::string* why);
    static int loadRows(sqlite3* db, const std::string& path, std::map<std::string, Value>* out);
    // Reads a file of ours without writing to it (`options`: the URI query it
    // is opened with). True when it is a readable SQLite database holding only
    // our tables; *hasTable says whether the entries' table exists.
    static bool readStoreFile(const std::string& file, const char* options, std::map<std::string, Value>* out,
                              bool* hasTable, int64_t* backupTime, std::string* why);
    static bool holdsNoEntries(const std::string& path, int64_t size);
    int newestGoodBackup(int64_t* backupTime) const;
    bool putBackupInPlace(int n) const;
    bool anyBackupExists() const;
    void afterOpen(bool backup);
    void dropEntriesThatFailTheCheck();
    std::string setAside(const std::string& path, const char* label, bool removeOriginal) const;
    // Moves the log into the main file, stamped with the next checkpoint
    // number and time; false when it could not.
    bool checkpoint();
    // Rewrites the log mark: the log (with `salts`, when known) holds commits
    // made on top of the current checkpoint (logAfter), or none. False when it
    // cannot be written.
    bool markLog(bool logAfter, const uint32_t* salts = nullptr);
    // After a commit: the mark names the log it went into, once after the
    // first commit since the checkpoint and again whenever SQLite started the
    // log afresh (new salts).
    void markCommitInLog();
    // Takes what the store's thread finished (see store_log_mark.cpp).
    void noteQuietWorkDone();
    // True (and logged once) while the open save file is no longer at path_.
    bool saveWasMoved();
    void makeBackup();
    void readHooksFromEnvironment();
    void afterCommit();
    void closeFile();
    void write(const std::string& key, Value value);
    bool writeRow(const std::string& key);
    bool beginIfNeeded();
    void noteWriteError(const char* what);
    const Value* find(const std::string& key) const;

    std::string path_;
    std::map<std::string, Value> values_;
    std::set<std::string> pending_;  // keys changed since the last successful commit
    std::unique_ptr<Database> db_;
    std::unique_ptr<store_detail::StoreWorker> worker_;  // checkpoints and backups, when on a thread
    bool everOpened_ = false;
    bool warnedNotOpen_ = false;
    int writeErrorsLogged_ = 0;
    OpenReport report_;
    int transactionDepth_ = 0;
    bool flushWanted_ = false;
    bool writeFailing_ = false;
    bool committedSinceBackup_ = false;
    long long commits_ = 0;         // commits made on the open save
    bool logHoldsCommits_ = false;  // commits since the last checkpoint
    bool logMarked_ = false;        // the mark says so
    int64_t checkpointGeneration_ = 0;
    int64_t checkpointTime_ = 0;
    bool logMarkFailed_ = false;        // logged once
    uint32_t markedSalts_[2] = {0, 0};  // of the log the mark names
    bool saveMoved_ = false;
    Waits waits_;
    int waitDepth_ = 0;  // the outermost timed call counts, not the ones inside it
    friend class StoreWaitTimer;
};

}  // namespace bf
