// store_backup.cpp - rolling backups, and reading a save file without
// writing to it.
//
// Rolling backups. save.backup-1 (newest) ... -3 are made at launch, at the
// background and at quit, each pushing the oldest out. Rule: no backup is
// ever made of a save without entries, and the save is never a new game while
// a good backup exists: a missing save, a 0-byte one or a store without
// entries is replaced by the newest good backup at launch (the empty file
// kept aside; a 0-byte save beside backups none of which is good is damage
// too), and when that backup cannot be copied into place the game runs in
// memory only, writing nothing, so the next launch tries again. So
// every backup that pushes another out holds the same game, played on from
// the backups; a new game rotates through the backups only when none of
// them held a game. Backups that are not good (unreadable, no table, no
// entries) are skipped when restoring and left as they are.
#include <sys/stat.h>

#include <cstdio>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/store/store_internal.h"

namespace bf {

using namespace store_detail;

// A backup is good when it is a readable store of ours with its table and at
// least one entry; the others are logged and left as they are.
int Store::newestGoodBackup(int64_t* backupTime) const {
    for (int n = 1; n <= kBackupCount; ++n) {
        const std::string backup = BackupName(path_, n);
        if (!fileExists(backup)) continue;
        std::map<std::string, Value> loaded;
        std::string why;
        bool hasTable = false;
        const bool read = readStoreFile(backup, "?mode=ro", &loaded, &hasTable, backupTime, &why);
        if (read && loaded.empty()) why = hasTable ? "no entries" : "no table of entries";
        if (!read || loaded.empty()) {
            logWarn("save store: backup %s is not usable (%s); left as it is", backup.c_str(), why.c_str());
            continue;
        }
        // A backup made before backups were stamped: the time it was written.
        struct stat st;
        if (*backupTime <= 0 && stat(backup.c_str(), &st) == 0) *backupTime = st.st_mtime;
        return n;
    }
    return 0;
}

bool Store::anyBackupExists() const {
    for (int n = 1; n <= kBackupCount; ++n)
        if (fileExists(BackupName(path_, n))) return true;
    return false;
}

// Copies backup `n` over `path_` (already set aside or missing).
bool Store::putBackupInPlace(int n) const {
    const std::string incoming = path_ + ".restoring";
    if (copyFile(BackupName(path_, n), incoming) && rename(incoming.c_str(), path_.c_str()) == 0) return true;
    const int error = errno;
    std::remove(incoming.c_str());
    errno = error;
    return false;
}

namespace store_detail {

std::string IncomingBackupName(const std::string& path) { return path + ".backup-new"; }

void RotateBackups(const std::string& path, const std::string& incoming) {
    for (int n = Store::kBackupCount - 1; n >= 1; --n) {
        if (fileExists(BackupName(path, n))) rename(BackupName(path, n).c_str(), BackupName(path, n + 1).c_str());
    }
    rename(incoming.c_str(), BackupName(path, 1).c_str());
}

bool CopySaveTo(sqlite3* source, const std::string& file, int64_t stamp) {
    std::remove(file.c_str());
    sqlite3* dst = nullptr;
    bool ok = sqlite3_open_v2(file.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* backup = sqlite3_backup_init(dst, "main", source, "main");
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        if (sqlite3_backup_finish(backup) != SQLITE_OK) ok = false;
    }
    if (ok) {
        // One self-contained file, stamped with the moment it was made.
        const std::string sql = "PRAGMA journal_mode=DELETE;" + std::string(kMetaSchema) +
            ";INSERT OR REPLACE INTO bf_meta(name, value) VALUES('" + kBackupTimeName + "', " + std::to_string(stamp) +
            ")";
        ok = sqlite3_exec(dst, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close_v2(dst);
    if (!ok) std::remove(file.c_str());
    return ok;
}

}  // namespace store_detail

// A rolling backup made with SQLite's online backup: ".backup-1" is the
// newest, older ones move up, the oldest beyond kBackupCount is dropped.
void Store::makeBackup() {
    // A save without entries holds no game: it never takes a backup's place.
    if (!db_ || values_.empty()) return;
    const std::string incoming = IncomingBackupName(path_);
    if (!backupTo(incoming)) {
        logWarn("save store %s: backup failed", path_.c_str());
        return;
    }
    RotateBackups(path_, incoming);
    committedSinceBackup_ = false;
}

bool Store::backupTo(const std::string& file) {
    if (transactionDepth_ > 0) return false;
    flush();
    if (!db_ || db_->inTransaction) return false;
    return CopySaveTo(db_->db, file, clock::now());
}

bool Store::readStoreFile(const std::string& file, const char* options, std::map<std::string, Value>* out,
                          bool* hasTable, int64_t* backupTime, std::string* why) {
    sqlite3* db = nullptr;
    const std::string uri = "file:" + UriPath(file) + options;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    *hasTable = false;
    *backupTime = 0;
    bool ok = rc == SQLITE_OK;
    if (ok) {
        Database probe;
        probe.db = db;
        std::string check, tables;
        rc = probe.run("PRAGMA quick_check", &check);
        ok = rc == SQLITE_OK && check == "ok";
        if (!ok) *why = rc == SQLITE_OK ? "integrity check: " + check : sqlite3_errmsg(db);
        ok = ok && SchemaIsOurs(db, why);
        if (ok) {
            rc = probe.run("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'", &tables);
            ok = rc == SQLITE_OK;
            if (!ok) *why = sqlite3_errmsg(db);
            *hasTable = ok && tables == "1";
        }
        probe.db = nullptr;
        if (ok && *hasTable && (rc = loadRows(db, file, out)) != SQLITE_OK) {
            *why = sqlite3_errmsg(db);
            ok = false;
        }
        if (ok) *backupTime = MetaNumber(db, kBackupTimeName);
    } else {
        *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    sqlite3_close_v2(db);
    return ok;
}

bool Store::readSaveFile(const std::string& file, std::vector<Entry>* out, std::string* why) {
    std::map<std::string, Value> loaded;
    bool hasTable = false;
    int64_t backupTime = 0;
    if (!readStoreFile(file, "?mode=ro", &loaded, &hasTable, &backupTime, why)) return false;
    if (!hasTable) {
        *why = "no such table: kv";
        return false;
    }
    // The entries as the store itself shows them.
    Store reader;
    reader.values_ = std::move(loaded);
    *out = reader.entries();
    return true;
}

}  // namespace bf
