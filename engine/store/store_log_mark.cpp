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
// The bookkeeping row a log started afresh is begun with (a count).
constexpr const char* kLogStartsName = "log_starts";
constexpr const char* kCheckpointedWord = "checkpointed";

}  // namespace

namespace store_detail {

LogMark ReadLogMark(const std::string& markPath) {
    LogMark mark;
    std::string text;
    if (!readWhole(markPath, &text)) return mark;
    char word[16] = {};
    long long generation = 0;
    unsigned long salt1 = 0, salt2 = 0;
    const int read = sscanf(text.c_str(), "%15s %lld %lx %lx", word, &generation, &salt1, &salt2);
    if (read >= 2 && strcmp(word, kLogAfterWord) == 0) {
        mark.logAfter = true;
        mark.generation = generation;
        mark.hasSalts = read == 4;
        mark.salts[0] = uint32_t(salt1);
        mark.salts[1] = uint32_t(salt2);
    }
    return mark;
}

bool WriteLogMark(const std::string& markPath, const LogMark& mark) {
    FILE* f = fopen(markPath.c_str(), "wb");
    if (!f) return false;
    std::string line =
        std::string(mark.logAfter ? kLogAfterWord : kCheckpointedWord) + " " + std::to_string(mark.generation);
    if (mark.logAfter && mark.hasSalts) {
        char salts[32];
        snprintf(salts, sizeof salts, " %08x %08x", mark.salts[0], mark.salts[1]);
        line += salts;
    }
    line += "\n";
    bool ok = fwrite(line.data(), 1, line.size(), f) == line.size();
    ok = fclose(f) == 0 && ok;
    return ok;
}

bool StartLogAfresh(sqlite3* db) {
    const std::string sql = std::string("BEGIN IMMEDIATE;") + kMetaSchema +
        ";INSERT OR REPLACE INTO bf_meta(name, value) VALUES('" + kLogStartsName +
        "', coalesce((SELECT value FROM bf_meta WHERE name = '" + kLogStartsName + "'), 0) + 1);COMMIT";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool ReadLogSalts(const std::string& walPath, uint32_t salts[2]) {
    FILE* f = fopen(walPath.c_str(), "rb");
    if (!f) return false;
    unsigned char header[kWalHeaderSize];
    const bool whole = fread(header, 1, sizeof header, f) == sizeof header;
    fclose(f);
    auto word = [&](size_t at) {
        return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
            uint32_t(header[at + 3]);
    };
    if (!whole || (word(0) != kWalMagicLittleEndian && word(0) != kWalMagicBigEndian)) return false;
    salts[0] = word(kWalSaltsAt);
    salts[1] = word(kWalSaltsAt + 4);
    return true;
}

}  // namespace store_detail

using namespace store_detail;

void Store::quietPoint(bool backup) {
    StoreWaitTimer timer(*this, false);
    flush();
    if (!db_ || db_->inTransaction) return;
    if (worker_) {
        noteQuietWorkDone();
        // A save without entries holds no game: it never takes a backup's place.
        const bool backupNow = backup && committedSinceBackup_ && !values_.empty();
        worker_->request(backupNow, clock::now(), commits_);
        if (backupNow) committedSinceBackup_ = false;
        return;
    }
    checkpoint();
    if (backup && committedSinceBackup_) makeBackup();
    // The files changed again (the log moved in, perhaps a new backup).
    if (flushListener_) flushListener_();
}

void Store::finishQuietWork() {
    if (!worker_) return;
    worker_->drain();
    noteQuietWorkDone();
}

// A checkpoint of the thread's moved the whole log into the main file, and
// no commit came since it was asked for: the log holds nothing the main file
// lacks, and the mark says so (a log lost now costs nothing). Only this
// thread commits, so nothing can come between the check and the mark.
void Store::noteQuietWorkDone() {
    const long long completed = worker_->takeCompleted();
    if (completed < 0 || completed != commits_ || !logHoldsCommits_) return;
    markLog(false);
    logHoldsCommits_ = false;
    logMarked_ = false;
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

void Store::markCommitInLog() {
    uint32_t salts[2] = {0, 0};
    const bool haveSalts = ReadLogSalts(path_ + "-wal", salts);
    if (logMarked_ && (!haveSalts || (salts[0] == markedSalts_[0] && salts[1] == markedSalts_[1]))) return;
    logMarked_ = markLog(true, haveSalts ? salts : nullptr);
    if (logMarked_ && haveSalts) {
        markedSalts_[0] = salts[0];
        markedSalts_[1] = salts[1];
    }
}

bool Store::markLog(bool logAfter, const uint32_t* salts) {
    if (!db_ || !db_->wal) return true;
    LogMark mark;
    mark.logAfter = logAfter;
    mark.generation = checkpointGeneration_;
    mark.hasSalts = salts != nullptr;
    if (salts) {
        mark.salts[0] = salts[0];
        mark.salts[1] = salts[1];
    }
    if (WriteLogMark(path_ + kLogMarkSuffix, mark)) return true;
    if (!logMarkFailed_) {
        logMarkFailed_ = true;
        logWarn("save store %s: the log mark cannot be written (%s); a lost log would not be noticed", path_.c_str(),
                strerror(errno));
    }
    return false;
}

}  // namespace bf
