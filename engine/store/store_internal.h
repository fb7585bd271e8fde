// store_internal.h - what the save store's own files share, not for use
// outside engine/store: the SQLite connection with its prepared statements,
// the names of the files and tables a save is made of, and the few file
// helpers every part of the store needs.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/store/store.h"

namespace bf {
namespace store_detail {

// Our own bookkeeping (the moment a backup was made, the last checkpoint),
// never shown as entries.
inline constexpr const char* kMetaSchema = "CREATE TABLE IF NOT EXISTS bf_meta(name TEXT PRIMARY KEY NOT NULL, value)";
// The names in bf_meta of the main file's last checkpoint.
inline constexpr const char* kCheckpointGenerationName = "checkpoint_generation";
inline constexpr const char* kCheckpointTimeName = "checkpoint_time";
// The moment a rolling backup was made, in bf_meta of the backup.
inline constexpr const char* kBackupTimeName = "backup_time";
// WAL file layout: a 32-byte header (magic, version, page size, checkpoint
// sequence, two salts, a checksum; big-endian words), then frames of a
// 24-byte header and one page.
inline constexpr size_t kWalHeaderSize = 32;
inline constexpr size_t kWalFrameHeaderSize = 24;
inline constexpr uint32_t kWalMagicLittleEndian = 0x377f0682;
inline constexpr uint32_t kWalMagicBigEndian = 0x377f0683;
inline constexpr size_t kWalSaltsAt = 16;
// The log mark beside the save (see store_log_mark.cpp).
inline constexpr const char* kLogMarkSuffix = ".log-mark";
// Checkpoints and backups run on a thread of their own (StoreWorker), except
// in the browser, which has no threads. With the thread, the save is held
// against a second copy of the game by a lock on the file, not by SQLite's
// exclusive mode (which would shut out the thread's connection too).
#ifdef __EMSCRIPTEN__
inline constexpr bool kQuietWorkOnThread = false;
#else
inline constexpr bool kQuietWorkOnThread = true;
#endif
// How long the worker's connection waits for a lock (it never holds up a frame).
inline constexpr int kWorkerBusyTimeoutMs = 5000;

bool fileExists(const std::string& path);
std::string BackupName(const std::string& path, int n);
// `path` made safe inside a file: URI (the characters URIs give a meaning).
std::string UriPath(const std::string& path);
bool readWhole(const std::string& path, std::string* bytes);
// Writes `bytes` as the whole file, in the system's hands when it returns
// (nothing is left at `path` on failure).
bool writeWhole(const std::string& path, const std::string& bytes);
// A byte-exact copy, in the system's hands when it returns.
bool copyFile(const std::string& from, const std::string& to);

// A number kept in bf_meta; 0 when there is none (or no bf_meta yet).
int64_t MetaNumber(sqlite3* db, const char* name);
// True when the database holds only our tables (or none yet) and kv has our columns.
bool SchemaIsOurs(sqlite3* db, std::string* why);

// What the log mark says: the checkpoint the log's commits were made on top
// of, or (logAfter false) nothing beyond the main file; and the salts of the
// log the commits went into (a log started afresh gets new ones).
struct LogMark {
    bool logAfter = false;
    int64_t generation = 0;
    bool hasSalts = false;  // false in a mark written before salts were kept
    uint32_t salts[2] = {0, 0};
};
LogMark ReadLogMark(const std::string& markPath);
bool WriteLogMark(const std::string& markPath, const LogMark& mark);
// The salts in the header of the log at `walPath`; false when it has no
// whole header of a log.
bool ReadLogSalts(const std::string& walPath, uint32_t salts[2]);
// Starts the log afresh when every frame of it is in the main file (after a
// complete checkpoint), with a commit of one bookkeeping row: the new log's
// header, and the sync SQLite makes of it, are written now by `db`, not by
// the game's next commit. False when the commit failed.
bool StartLogAfresh(sqlite3* db);

// A self-contained copy of the database open on `source` at `file`, stamped
// with `stamp` as the moment it was made (nothing left at `file` on failure).
bool CopySaveTo(sqlite3* source, const std::string& file, int64_t stamp);
// Puts `incoming` in place as the newest rolling backup of the save at
// `path`, the older ones moved up and the oldest beyond the count dropped.
void RotateBackups(const std::string& path, const std::string& incoming);
// Where a backup is written before it takes its place.
std::string IncomingBackupName(const std::string& path);

// Checkpoints and backups on a thread of their own, through a second
// connection to the save, so that no frame waits for them
// (store_worker.cpp). The main thread keeps its connection for commits; a
// checkpoint here is passive (it never holds up a commit), and a commit
// that returned is in the save whatever the worker is doing.
class StoreWorker {
public:
    ~StoreWorker();
    // Opens the second connection to the save at `path` (already in WAL
    // mode) and starts the thread; false when it cannot.
    bool start(const std::string& path);
    // Asks for a checkpoint, and with `backup` a rolling backup stamped
    // `backupTime`; `commits` names the store's commits so far. Asked while
    // one runs, it runs after it (requests waiting together run once).
    void request(bool backup, int64_t backupTime, long long commits);
    // The `commits` of the latest request whose checkpoint moved every frame
    // of the log into the main file, -1 when none has since the last call.
    long long takeCompleted();
    // Waits until nothing is asked or under way.
    void drain();
    // Drains, ends the thread and closes the connection.
    void stop();

private:
    void run();

    std::string path_;
    sqlite3* db_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    bool checkpointWanted_ = false, backupWanted_ = false, busy_ = false, stopping_ = false;
    int64_t backupTime_ = 0;
    long long commits_ = 0, completed_ = -1;
};

}  // namespace store_detail

// Times one call of the main thread into the store's files (the outermost
// one only) into Store::waits().
class StoreWaitTimer {
public:
    // `commit`: the call is a flush (else a quiet point).
    StoreWaitTimer(Store& store, bool commit);
    ~StoreWaitTimer();
    StoreWaitTimer(const StoreWaitTimer&) = delete;
    StoreWaitTimer& operator=(const StoreWaitTimer&) = delete;

private:
    Store& store_;
    bool commit_;
    std::chrono::steady_clock::time_point start_;
};

// The SQLite connection and its prepared statements.
struct Store::Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    bool inTransaction = false;
    bool wal = false;  // in WAL mode (the log and its mark are kept)
    int holdFd = -1;   // the save held against a second copy (kQuietWorkOnThread)

    ~Database() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(begin);
        sqlite3_finalize(commit);
        // Closing with a transaction open rolls it back: unflushed writes are lost.
        if (db) sqlite3_close_v2(db);
        if (holdFd >= 0) ::close(holdFd);
    }

    // Runs one statement to its end; returns the SQLite result code and, when
    // the statement yields rows, the first column of the first row in *firstText.
    int run(const char* sql, std::string* firstText = nullptr) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        bool first = true;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (first && firstText) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                *firstText = text ? reinterpret_cast<const char*>(text) : "";
            }
            first = false;
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Steps a prepared statement without result rows and resets it.
    int step(sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

}  // namespace bf
