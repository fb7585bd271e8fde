// store_log_mark.cpp - checkpoints, and the log mark that lets a launch
// notice a lost log.
//
// A lost log. Between checkpoints the commits live only in the log (save-wal);
// should it vanish (deleted between a kill and the next launch), SQLite opens
// the main file as of its last checkpoint without a word. So that the next
// launch can tell, the store keeps two facts that only change together with
// the log:
// - the main file holds, in bf_meta, the number of its last checkpoint and
//   its time; checkpoint() writes both in the log's last commit, so they land
//   in the main file with everything else;
// - the log mark beside the save (save.log-mark) says "log-after G" from just
//   before the first commit after checkpoint G, and "checkpointed G+1" once
//   that checkpoint is done (rewritten in place, so once made it goes on
//   working in a folder made read-only).
// A launch that finds "log-after G", a main file still at checkpoint G and no
// commit in the log knows that commits were made and lost (store_recovery.cpp
// acts on it). A mark left behind by a kill during a checkpoint names an older
// number than the main file and means nothing.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/store/store_internal.h"

namespace bf {

namespace {

constexpr const char* kLogAfterWord = "log-after";
constexpr const char* kCheckpointedWord = "checkpointed";

}  // namespace

namespace store_detail {

LogMark ReadLogMark(const std::string& markPath) {
    LogMark mark;
    std::string text;
    if (!readWhole(markPath, &text)) return mark;
    char word[16] = {};
    long long generation = 0;
    if (sscanf(text.c_str(), "%15s %lld", word, &generation) == 2 && strcmp(word, kLogAfterWord) == 0) {
        mark.logAfter = true;
        mark.generation = generation;
    }
    return mark;
}

bool WriteLogMark(const std::string& markPath, bool logAfter, int64_t generation) {
    FILE* f = fopen(markPath.c_str(), "wb");
    if (!f) return false;
    const std::string line =
        std::string(logAfter ? kLogAfterWord : kCheckpointedWord) + " " + std::to_string(generation) + "\n";
    bool ok = fwrite(line.data(), 1, line.size(), f) == line.size();
    ok = fclose(f) == 0 && ok;
    return ok;
}

}  // namespace store_detail

using namespace store_detail;

void Store::quietPoint(bool backup) {
    flush();
    if (!db_ || db_->inTransaction) return;
    checkpoint();
    if (backup && committedSinceBackup_) makeBackup();
    // The files changed again (the log moved in, perhaps a new backup).
    if (flushListener_) flushListener_();
}

bool Store::checkpoint() {
    if (!db_ || db_->inTransaction) return false;
    if (logHoldsCommits_ && db_->wal) {
        // The stamp rides in the log's last commit, so the main file gets it
        // together with everything the checkpoint moves in.
        const int64_t generation = checkpointGeneration_ + 1, now = clock::now();
        const std::string stamp = std::string("BEGIN;") + kMetaSchema +
            ";INSERT OR REPLACE INTO bf_meta(name, value) VALUES('" + kCheckpointGenerationName + "', " +
            std::to_string(generation) + "), ('" + kCheckpointTimeName + "', " + std::to_string(now) + ");COMMIT";
        if (sqlite3_exec(db_->db, stamp.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            noteWriteError("checkpoint");
            if (!sqlite3_get_autocommit(db_->db)) sqlite3_exec(db_->db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        checkpointGeneration_ = generation;
        checkpointTime_ = now;
    }
    if (sqlite3_wal_checkpoint_v2(db_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK) {
        noteWriteError("checkpoint");
        return false;
    }
    if (logHoldsCommits_) markLog(false);
    logHoldsCommits_ = false;
    logMarked_ = false;
    return true;
}

bool Store::markLog(bool logAfter) {
    if (!db_ || !db_->wal) return true;
    if (WriteLogMark(path_ + kLogMarkSuffix, logAfter, checkpointGeneration_)) return true;
    if (!logMarkFailed_) {
        logMarkFailed_ = true;
        logWarn("save store %s: the log mark cannot be written (%s); a lost log would not be noticed", path_.c_str(),
                strerror(errno));
    }
    return false;
}

}  // namespace bf
