// store.cpp - the key-value store on SQLite.
//
// Layout: one table `kv(key TEXT PRIMARY KEY, kind INTEGER, value)`, the value
// kept in SQLite's own integer, real or text form. The connection runs in WAL
// mode with synchronous=NORMAL (a commit survives a killed process and costs
// no fsync) and in exclusive locking mode, so a second copy of the game on the
// same save is refused instead of fighting over it.
#include "engine/store/store.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/log.h"

namespace bf {

namespace {

// After this many failed writes in a row the log stays quiet about them.
constexpr int kMaxWriteErrorsLogged = 8;
// Waiting for a lock held by another process, at open only.
constexpr int kBusyTimeoutMs = 200;
// Numbered names tried when setting a damaged file aside in the same second.
constexpr int kMaxAsideNames = 100;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value) WITHOUT ROWID";
constexpr const char* kUpsertSql =
    "INSERT INTO kv(key, kind, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM kv WHERE key = ?1";
constexpr const char* kSelectSql = "SELECT key, kind, value FROM kv";

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string parentFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "";
    return path.substr(0, slash);
}

// Shortest decimal text that reads back as the same float.
std::string floatText(float value) {
    char buffer[32];
    for (int digits = 6; digits <= 9; ++digits) {
        snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (strtof(buffer, nullptr) == value) break;
    }
    return buffer;
}

// Parses the whole of `text` (blanks around allowed) as an integer or a float.
bool parseNumber(const std::string& text, double* out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    double value = strtod(begin, &end);
    if (end == begin || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0' || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

// A finite double to int, truncated toward zero and held inside int's range.
int clampToInt(double value) {
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Errors that mean the file is not a readable store (as opposed to "in use"
// or "no permission"): such a file is set aside.
bool isDamage(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:  // e.g. a table of another shape under our name
        case SQLITE_IOERR:  // e.g. a short read from a truncated file
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH:
            return true;
        default:
            return false;
    }
}

}  // namespace

// --- the SQLite connection -------------------------------------------------------

struct Store::Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    bool inTransaction = false;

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

// --- life cycle -------------------------------------------------------------------

Store& Store::shared() {
    static Store* store = new Store();
    return *store;
}

Store::Store() = default;

Store::~Store() {
    flush();
    close();
}

bool Store::Value::operator==(const Value& other) const {
    return kind == other.kind && number == other.number && real == other.real && text == other.text;
}

bool Store::open(const std::string& path) {
    close();
    path_ = path;
    everOpened_ = true;
    writeErrorsLogged_ = 0;

    std::string folder = parentFolder(path);
    if (!folder.empty() && !files::makeDirs(folder)) {
        logError("save store: cannot create the folder %s; the game runs without saving", folder.c_str());
        return false;
    }

    std::string why;
    OpenResult result = openFile(path, &why);
    if (result == OpenResult::Ok) return true;

    if (result == OpenResult::Damaged) {
        // Keep the damaged file for inspection under a name nobody uses yet.
        std::string base = path + ".corrupt-" + std::to_string(clock::now());
        std::string aside = base;
        for (int n = 2; fileExists(aside) && n <= kMaxAsideNames; ++n) aside = base + "-" + std::to_string(n);
        if (rename(path.c_str(), aside.c_str()) != 0) {
            logError("save store %s cannot be read (%s) nor set aside (%s); the game runs without saving", path.c_str(),
                     why.c_str(), strerror(errno));
            return false;
        }
        // The log files belong to the damaged store: move them along, drop the index.
        for (const char* suffix : {"-wal", "-journal"}) {
            if (fileExists(path + suffix)) rename((path + suffix).c_str(), (aside + suffix).c_str());
        }
        std::remove((path + "-shm").c_str());
        logError("save store %s cannot be read (%s); kept as %s, starting a fresh store", path.c_str(), why.c_str(),
                 aside.c_str());
        result = openFile(path, &why);
        if (result == OpenResult::Ok) return true;
    }

    logError("save store %s cannot be opened (%s); the game runs without saving", path.c_str(), why.c_str());
    return false;
}

// Opens the file, checks it, and loads every entry into values_.
Store::OpenResult Store::openFile(const std::string& path, std::string* why) {
    auto db = std::make_unique<Database>();
    int rc = sqlite3_open_v2(path.c_str(), &db->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto failure = [&](int code) {
        *why = db->db ? sqlite3_errmsg(db->db) : sqlite3_errstr(code);
        if (why->empty() || *why == "not an error") *why = sqlite3_errstr(code);
        return isDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
    };
    if (rc != SQLITE_OK) return failure(rc);
    sqlite3_extended_result_codes(db->db, 1);
    sqlite3_busy_timeout(db->db, kBusyTimeoutMs);

    std::string mode;
    if ((rc = db->run("PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return failure(rc);
    if ((rc = db->run("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return failure(rc);
    if (mode != "wal") logWarn("save store: WAL mode not available, using journal mode %s", mode.c_str());
    if ((rc = db->run("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return failure(rc);

    std::string check;
    if ((rc = db->run("PRAGMA quick_check", &check)) != SQLITE_OK) return failure(rc);
    if (check != "ok") {
        *why = "integrity check: " + check;
        return OpenResult::Damaged;
    }
    if ((rc = db->run(kSchema)) != SQLITE_OK) return failure(rc);

    if ((rc = sqlite3_prepare_v2(db->db, kUpsertSql, -1, &db->upsert, nullptr)) != SQLITE_OK) return failure(rc);
    if ((rc = sqlite3_prepare_v2(db->db, kDeleteSql, -1, &db->remove, nullptr)) != SQLITE_OK) return failure(rc);
    if ((rc = sqlite3_prepare_v2(db->db, "BEGIN", -1, &db->begin, nullptr)) != SQLITE_OK) return failure(rc);
    if ((rc = sqlite3_prepare_v2(db->db, "COMMIT", -1, &db->commit, nullptr)) != SQLITE_OK) return failure(rc);

    // Load every row; rows of an unknown kind are skipped.
    std::map<std::string, Value> loaded;
    int skipped = 0;
    sqlite3_stmt* select = nullptr;
    if ((rc = sqlite3_prepare_v2(db->db, kSelectSql, -1, &select, nullptr)) != SQLITE_OK) return failure(rc);
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        Value value;
        switch (sqlite3_column_int(select, 1)) {
            case Entry::Bool:
                value.kind = Entry::Bool;
                value.number = sqlite3_column_int64(select, 2) != 0 ? 1 : 0;
                break;
            case Entry::Int: {
                sqlite3_int64 n = sqlite3_column_int64(select, 2);
                value.kind = Entry::Int;
                value.number = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
                break;
            }
            case Entry::Float:
                value.kind = Entry::Float;
                value.real = static_cast<float>(sqlite3_column_double(select, 2));
                break;
            case Entry::String: {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
                value.kind = Entry::String;
                value.text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select, 2)));
                break;
            }
            default:
                ++skipped;
                continue;
        }
        loaded[key] = std::move(value);
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return failure(rc);
    if (skipped > 0) logWarn("save store %s: skipped %d entries of unknown kind", path.c_str(), skipped);

    values_ = std::move(loaded);
    pending_.clear();
    db_ = std::move(db);
    return OpenResult::Ok;
}

void Store::close() {
    closeFile();
    values_.clear();
    pending_.clear();
}

void Store::closeFile() { db_.reset(); }

bool Store::isOpen() const { return db_ != nullptr; }

// --- reads -------------------------------------------------------------------------

const Store::Value* Store::find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool Store::has(const std::string& key) const { return find(key) != nullptr; }

bool Store::getBool(const std::string& key, bool def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->kind) {
        case Entry::Bool:
        case Entry::Int:
            return v->number != 0;
        case Entry::Float:
            return std::isfinite(v->real) ? v->real != 0.f : def;
        case Entry::String: {
            if (v->text == "true" || v->text == "yes" || v->text == "on") return true;
            if (v->text == "false" || v->text == "no" || v->text == "off") return false;
            double n;
            return parseNumber(v->text, &n) ? n != 0 : def;
        }
    }
    return def;
}

int Store::getInt(const std::string& key, int def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->kind) {
        case Entry::Bool:
        case Entry::Int:
            return v->number;
        case Entry::Float:
            return std::isfinite(v->real) ? clampToInt(v->real) : def;
        case Entry::String: {
            // Whole integers are read exactly (a double holds every int).
            double n;
            return parseNumber(v->text, &n) ? clampToInt(n) : def;
        }
    }
    return def;
}

float Store::getFloat(const std::string& key, float def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->kind) {
        case Entry::Bool:
        case Entry::Int:
            return static_cast<float>(v->number);
        case Entry::Float:
            return v->real;
        case Entry::String: {
            double n;
            return parseNumber(v->text, &n) ? static_cast<float>(n) : def;
        }
    }
    return def;
}

std::string Store::getString(const std::string& key, const std::string& def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->kind) {
        case Entry::Bool:
            return v->number ? "true" : "false";
        case Entry::Int:
            return std::to_string(v->number);
        case Entry::Float:
            return floatText(v->real);
        case Entry::String:
            return v->text;
    }
    return def;
}

std::vector<Store::Entry> Store::entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        out.push_back(Entry{key, value.kind, getString(key)});
    }
    return out;
}

// --- writes ------------------------------------------------------------------------

void Store::setBool(const std::string& key, bool value) {
    Value v;
    v.kind = Entry::Bool;
    v.number = value ? 1 : 0;
    write(key, std::move(v));
}

void Store::setInt(const std::string& key, int value) {
    Value v;
    v.kind = Entry::Int;
    v.number = value;
    write(key, std::move(v));
}

void Store::setFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        logWarn("save store: refused a non-finite value for \"%s\"", key.c_str());
        return;
    }
    Value v;
    v.kind = Entry::Float;
    v.real = value;
    write(key, std::move(v));
}

void Store::setString(const std::string& key, const std::string& value) {
    Value v;
    v.kind = Entry::String;
    v.text = value;
    write(key, std::move(v));
}

void Store::erase(const std::string& key) {
    if (values_.erase(key) == 0) return;
    if (!db_) return;
    pending_.insert(key);
    writeRow(key);
}

// Records the value and queues it in the open transaction (unchanged values cost nothing).
void Store::write(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    if (!db_) {
        if (!everOpened_ && !warnedNotOpen_) {
            warnedNotOpen_ = true;
            logWarn("save store written before it was opened; values are kept in memory only");
        }
        return;
    }
    pending_.insert(key);
    writeRow(key);
}

bool Store::beginIfNeeded() {
    if (db_->inTransaction) return true;
    if (db_->step(db_->begin) != SQLITE_OK) {
        noteWriteError("begin");
        return false;
    }
    db_->inTransaction = true;
    return true;
}

// Writes the current in-memory state of `key` (its value, or its absence) to the file.
bool Store::writeRow(const std::string& key) {
    if (!beginIfNeeded()) return false;
    const Value* v = find(key);
    int rc;
    if (!v) {
        sqlite3_bind_text(db_->remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        rc = db_->step(db_->remove);
    } else {
        sqlite3_stmt* s = db_->upsert;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, v->kind);
        switch (v->kind) {
            case Entry::Bool:
            case Entry::Int:
                sqlite3_bind_int(s, 3, v->number);
                break;
            case Entry::Float:
                sqlite3_bind_double(s, 3, v->real);
                break;
            case Entry::String:
                sqlite3_bind_text(s, 3, v->text.data(), static_cast<int>(v->text.size()), SQLITE_TRANSIENT);
                break;
        }
        rc = db_->step(s);
    }
    if (rc != SQLITE_OK) {
        noteWriteError("write");
        return false;
    }
    writeErrorsLogged_ = 0;
    return true;
}

void Store::flush() {
    if (!db_ || !db_->inTransaction) return;
    if (db_->step(db_->commit) == SQLITE_OK) {
        db_->inTransaction = false;
        pending_.clear();
        if (flushListener_) flushListener_();
        return;
    }
    noteWriteError("flush");
    if (sqlite3_get_autocommit(db_->db)) {
        // SQLite rolled the transaction back: queue every unsaved key again so
        // that the next flush retries them.
        db_->inTransaction = false;
        for (const std::string& key : pending_) {
            if (!writeRow(key)) break;
        }
    }
}

void Store::noteWriteError(const char* what) {
    if (writeErrorsLogged_ >= kMaxWriteErrorsLogged) return;
    ++writeErrorsLogged_;
    logError("save store %s: %s failed: %s%s", path_.c_str(), what, sqlite3_errmsg(db_->db),
             writeErrorsLogged_ == kMaxWriteErrorsLogged ? " (further errors not logged)" : "");
}

}  // namespace bf
