// store_internal.h - what the save store's own files share, not for use
// outside engine/store: the SQLite connection with its prepared statements,
// the names of the files and tables a save is made of, and the few file
// helpers every part of the store needs.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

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
// The log mark beside the save (see store_log_mark.cpp).
inline constexpr const char* kLogMarkSuffix = ".log-mark";

bool fileExists(const std::string& path);
std::string BackupName(const std::string& path, int n);
// `path` made safe inside a file: URI (the characters URIs give a meaning).
std::string UriPath(const std::string& path);
bool readWhole(const std::string& path, std::string* bytes);
// A byte-exact copy, in the system's hands when it returns.
bool copyFile(const std::string& from, const std::string& to);

// A number kept in bf_meta; 0 when there is none (or no bf_meta yet).
int64_t MetaNumber(sqlite3* db, const char* name);
// True when the database holds only our tables (or none yet) and kv has our columns.
bool SchemaIsOurs(sqlite3* db, std::string* why);

// What the log mark says: the checkpoint the log's commits were made on top
// of, or (logAfter false) nothing beyond the main file.
struct LogMark {
    bool logAfter = false;
    int64_t generation = 0;
};
LogMark ReadLogMark(const std::string& markPath);
bool WriteLogMark(const std::string& markPath, bool logAfter, int64_t generation);

}  // namespace store_detail

// The SQLite connection and its prepared statements.
struct Store::Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    bool inTransaction = false;
    bool wal = false;  // in WAL mode (the log and its mark are kept)

    ~Database() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(begin);
        sqlite3_finalize(commit);
        // Closing with a transaction open rolls it back: unflushed writes are lost.
        if (db) sqlite3_close_v2(db);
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
