// store.cpp - the key-value store on SQLite: values in memory, reads and
// writes, transactions and commits.
//
// Layout: one table `kv(key TEXT PRIMARY KEY, kind INTEGER, value)`, the value
// kept in SQLite's own integer, real or text form. The connection runs in WAL
// mode with synchronous=NORMAL (a commit survives a killed process and costs
// no fsync) and in exclusive locking mode, so a second copy of the game on the
// same save is refused instead of fighting over it.
//
// The rest of the store lives beside this file: opening a save and what is
// done with a damaged one (store_recovery.cpp), checkpoints and the log mark
// that notices a lost log (store_log_mark.cpp), rolling backups and reading
// save files (store_backup.cpp).
#include "engine/store/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/store/store_internal.h"

namespace bf {

namespace {

// After this many failed writes in a row the log stays quiet about them.
constexpr int kMaxWriteErrorsLogged = 8;

// Fault injection for the crash campaign (see tests/crash_campaign.py): a file
// that receives one JSON line per commit, and a commit after which (or just
// before which) the process kills itself as a crash would.
constexpr const char* kCommitLogVariable = "BF_STORE_COMMIT_LOG";
constexpr const char* kKillAtCommitVariable = "BF_STORE_KILL_AT_COMMIT";
constexpr const char* kKillBeforeCommitVariable = "BF_STORE_KILL_BEFORE_COMMIT";
// Commits made by this process, across reopens (the campaign counts them).
long long g_commitCount = 0;
std::string g_commitLogPath;
long long g_killAtCommit = 0;
long long g_killBeforeCommit = 0;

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

}  // namespace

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

bool Store::saveWasMoved() {
    int moved = 0;
    if (sqlite3_file_control(db_->db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) moved = 0;
    if (moved && !saveMoved_) {
        logError("save store %s: the save was moved or removed while the game runs; progress no longer reaches it",
                 path_.c_str());
    }
    saveMoved_ = moved != 0;
    return saveMoved_;
}

long long Store::commitsMade() { return g_commitCount; }

StoreWaitTimer::StoreWaitTimer(Store& store, bool commit)
    : store_(store), commit_(commit), start_(std::chrono::steady_clock::now()) {
    ++store_.waitDepth_;
}

StoreWaitTimer::~StoreWaitTimer() {
    if (--store_.waitDepth_ > 0) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    Store::Waits& w = store_.waits_;
    w.longestSeconds = std::max(w.longestSeconds, seconds);
    if (commit_) w.longestCommitSeconds = std::max(w.longestCommitSeconds, seconds);
    w.totalSeconds += seconds;
    if (seconds > Store::kWaitBudgetSeconds) ++w.overBudget;
    ++w.count;
}

void Store::readHooksFromEnvironment() {
    const char* log = getenv(kCommitLogVariable);
    g_commitLogPath = log ? log : "";
    const char* kill = getenv(kKillAtCommitVariable);
    g_killAtCommit = kill ? std::strtoll(kill, nullptr, 10) : 0;
    const char* killBefore = getenv(kKillBeforeCommitVariable);
    g_killBeforeCommit = killBefore ? std::strtoll(killBefore, nullptr, 10) : 0;
}

// After every successful commit: the campaign's log line and its kill.
void Store::afterCommit() {
    ++g_commitCount;
    ++commits_;
    committedSinceBackup_ = true;
    if (!g_commitLogPath.empty()) {
        std::string line = "{\"commit\":" + std::to_string(g_commitCount) + ",\"changes\":{";
        bool first = true;
        for (const std::string& key : pending_) {
            if (!first) line += ",";
            first = false;
            line += JsonString(key) + ":";
            const Value* v = find(key);
            line += v ? JsonString(getString(key)) : "null";
        }
        line += "}}\n";
        if (FILE* f = fopen(g_commitLogPath.c_str(), "a")) {
            fwrite(line.data(), 1, line.size(), f);
            fclose(f);
        }
    }
    if (g_killAtCommit > 0 && g_commitCount == g_killAtCommit) raise(SIGKILL);
}

// --- transactions ------------------------------------------------------------------

Store::Transaction::Transaction(Store& store) : store_(store) { ++store_.transactionDepth_; }

Store::Transaction::~Transaction() {
    if (--store_.transactionDepth_ > 0) return;
    // The action is over: it becomes durable as one commit.
    store_.flushWanted_ = false;
    store_.flush();
}

void Store::close() {
    closeFile();
    values_.clear();
    pending_.clear();
}

void Store::closeFile() {
    // The thread's last job ends first; then the main connection alone
    // moves the log in.
    if (worker_) worker_->stop();
    worker_.reset();
    if (db_) {
        // What was not flushed is dropped, as a killed process would lose it;
        // the log moves into the main file as SQLite's own close would move
        // it, stamped, so the mark is not left saying otherwise.
        if (db_->inTransaction) db_->run("ROLLBACK");
        db_->inTransaction = false;
        checkpoint();
    }
    db_.reset();
}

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
            return v->number > INT_MAX ? INT_MAX : v->number < INT_MIN ? INT_MIN : static_cast<int>(v->number);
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

int64_t Store::getInt64(const std::string& key, int64_t def) const {
    const Value* v = find(key);
    if (!v) return def;
    if (v->kind == Entry::Bool || v->kind == Entry::Int) return v->number;
    // Other kinds as getInt reads them (a float or a numeric string).
    return getInt(key, def > INT_MAX ? INT_MAX : def < INT_MIN ? INT_MIN : static_cast<int>(def));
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

void Store::setInt64(const std::string& key, int64_t value) {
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
                sqlite3_bind_int64(s, 3, v->number);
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
    if (transactionDepth_ > 0) {
        flushWanted_ = true;  // the enclosing Transaction commits at its end
        return;
    }
    if (!db_ || !db_->inTransaction) return;
    StoreWaitTimer timer(*this, true);
    if (g_killBeforeCommit > 0 && g_commitCount + 1 == g_killBeforeCommit) raise(SIGKILL);
    if (db_->step(db_->commit) == SQLITE_OK) {
        db_->inTransaction = false;
        logHoldsCommits_ = true;
        // Once the commit is in the log the mark names that log (tried again
        // at the next commits while it cannot be written). Written after,
        // not before, so that a kill in between never names commits that
        // were not made.
        markCommitInLog();
        // A commit into a file no longer at the save's path is not saved.
        writeFailing_ = saveWasMoved();
        afterCommit();
        pending_.clear();
        if (flushListener_) flushListener_();
        return;
    }
    writeFailing_ = true;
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
    writeFailing_ = true;
    if (writeErrorsLogged_ >= kMaxWriteErrorsLogged) return;
    ++writeErrorsLogged_;
    logError("save store %s: %s failed: %s%s", path_.c_str(), what, sqlite3_errmsg(db_->db),
             writeErrorsLogged_ == kMaxWriteErrorsLogged ? " (further errors not logged)" : "");
}

}  // namespace bf
