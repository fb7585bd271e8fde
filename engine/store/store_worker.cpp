// store_worker.cpp - checkpoints and rolling backups on a thread of their own.
//
// A checkpoint copies the log into the main file and syncs it, and a backup
// copies the whole save and syncs the copy: tens of milliseconds on a disk,
// which a frame cannot wait for. Here they run on a second SQLite connection
// to the save, owned by one thread:
// - the checkpoint is passive: it copies what it can without taking the
//   write lock, so the main thread's commits go on meanwhile, and SQLite
//   starts the log afresh at the next commit once every frame is in the main
//   file (the log mark follows the log by its salts, store_log_mark.cpp);
// - a backup reads one snapshot of the save through this connection (in WAL
//   mode readers and the writer do not wait for each other), writes it to a
//   file of its own and only then rotates it in.
// The main thread's promise does not depend on this thread: a commit that
// returned is in the log, which the next launch reads whatever was copied.
// A kill in the middle of either job is a kill in a checkpoint or a backup,
// which the store already survives (an older mark, a backup-new left over).
//
// The browser build has no threads: there quietPoint() does the same work
// at once on the main connection.
#include <sqlite3.h>

#include "engine/core/log.h"
#include "engine/store/store_internal.h"

namespace bf {
namespace store_detail {

StoreWorker::~StoreWorker() { stop(); }

bool StoreWorker::start(const std::string& path) {
#ifdef __EMSCRIPTEN__
    (void)path;
    return false;
#else
    path_ = path;
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        logWarn("save store %s: no second connection for checkpoints (%s); they run on the main thread", path.c_str(),
                db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    // Waiting here never holds up a frame.
    sqlite3_busy_timeout(db_, kWorkerBusyTimeoutMs);
    // A first read opens the save in WAL mode (a checkpoint before it would
    // find nothing to do).
    sqlite3_exec(db_, "PRAGMA wal_autocheckpoint=0; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
#endif
}

void StoreWorker::request(bool backup, int64_t backupTime, long long commits) {
    std::lock_guard<std::mutex> lock(mutex_);
    checkpointWanted_ = true;
    commits_ = commits;
    if (backup) {
        backupWanted_ = true;
        backupTime_ = backupTime;
    }
    wake_.notify_one();
}

long long StoreWorker::takeCompleted() {
    std::lock_guard<std::mutex> lock(mutex_);
    const long long completed = completed_;
    completed_ = -1;
    return completed;
}

void StoreWorker::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !busy_ && !checkpointWanted_ && !backupWanted_; });
}

void StoreWorker::stop() {
    if (thread_.joinable()) {
        drain();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            wake_.notify_one();
        }
        thread_.join();
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void StoreWorker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || checkpointWanted_ || backupWanted_; });
        if (stopping_) return;
        const bool backup = backupWanted_;
        const int64_t backupTime = backupTime_;
        const long long commits = commits_;
        checkpointWanted_ = backupWanted_ = false;
        busy_ = true;
        lock.unlock();

        int logFrames = 0, copiedFrames = 0;
        const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
        if (rc != SQLITE_OK) logWarn("save store %s: checkpoint failed: %s", path_.c_str(), sqlite3_errmsg(db_));
        const bool complete = rc == SQLITE_OK && logFrames >= 0 && copiedFrames == logFrames;
        // The log restarts here rather than in the game's next commit (whose
        // frame would wait for the new header's sync).
        if (complete && logFrames > 0) StartLogAfresh(db_);
        if (backup) {
            const std::string incoming = IncomingBackupName(path_);
            if (CopySaveTo(db_, incoming, backupTime))
                RotateBackups(path_, incoming);
            else
                logWarn("save store %s: backup failed", path_.c_str());
        }

        lock.lock();
        if (complete) completed_ = commits;
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace store_detail
}  // namespace bf
