// store.cpp - the key-value store on SQLite.
//
// Layout: one table `kv(key TEXT PRIMARY KEY, kind INTEGER, value)`, the value
// kept in SQLite's own integer, real or text form. The connection runs in WAL
// mode with synchronous=NORMAL (a commit survives a killed process and costs
// no fsync) and in exclusive locking mode, so a second copy of the game on the
// same save is refused instead of fighting over it.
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
// commit in the log knows that commits were made and lost: it copies the main
// file aside byte-exact (a log that turns up again fits only that file),
// plays on from it and reports WalMissing with the checkpoint's time. A mark
// left behind by a kill during a checkpoint names an older number than the
// main file and means nothing. A log cut short at a commit boundary looks
// like a process killed before its later commits, and cannot be told.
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
#include "engine/store/store.h"

#include <sqlite3.h>

#include <csignal>
#include <iterator>

#include <sys/stat.h>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/log.h"

namespace bf {

namespace {

// After this many failed writes in a row the log stays quiet about them.
constexpr int kMaxWriteErrorsLogged = 8;
// Waiting for a lock held by another process, at open only.
constexpr int kBusyTimeoutMs = 200;
// Numbered names tried when setting a damaged file aside in the same second.
constexpr int kMaxAsideNames = 100;
// What a kept-aside file is named after: a damaged save, or a main file whose
// log was lost (path + label + epoch).
constexpr const char* kDamagedLabel = ".corrupt-";
constexpr const char* kLogMissingLabel = ".log-missing-";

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
// Our own bookkeeping (the moment a backup was made), never shown as entries.
constexpr const char* kMetaSchema = "CREATE TABLE IF NOT EXISTS bf_meta(name TEXT PRIMARY KEY NOT NULL, value)";
// The only tables a save of ours holds, and the columns of kv.
constexpr const char* kOurTables[] = {"kv", "bf_meta"};
constexpr const char* kKvColumns[] = {"key", "kind", "value"};

// Fault injection for the crash campaign (see tests/crash_campaign.py): a file
// that receives one JSON line per commit, and a commit after which the process
// kills itself as a crash would.
constexpr const char* kCommitLogVariable = "BF_STORE_COMMIT_LOG";
constexpr const char* kKillAtCommitVariable = "BF_STORE_KILL_AT_COMMIT";
// Commits made by this process, across reopens (the campaign counts them).
long long g_commitCount = 0;
std::string g_commitLogPath;
long long g_killAtCommit = 0;

// The log mark beside the save (see the top of this file) and the names in
// bf_meta of the main file's last checkpoint.
constexpr const char* kLogMarkSuffix = ".log-mark";
// In the browser the save folder is copied to IndexedDB file by file after
// commits, so the mark and the log it names can be copied at different
// moments and disagree with nothing lost: a lost log is not told there.
#ifdef __EMSCRIPTEN__
constexpr bool kLogMarkTrusted = false;
#else
constexpr bool kLogMarkTrusted = true;
#endif
constexpr const char* kLogAfterWord = "log-after";
constexpr const char* kCheckpointedWord = "checkpointed";
constexpr const char* kCheckpointGenerationName = "checkpoint_generation";
constexpr const char* kCheckpointTimeName = "checkpoint_time";
// The moment a rolling backup was made, in bf_meta of the backup.
constexpr const char* kBackupTimeName = "backup_time";

// WAL file layout: a 32-byte header, then frames of a 24-byte header and one page.
constexpr size_t kWalHeaderSize = 32;
constexpr size_t kWalFrameHeaderSize = 24;
constexpr uint32_t kWalMagicLittleEndian = 0x377f0682;
constexpr uint32_t kWalMagicBigEndian = 0x377f0683;

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string BackupName(const std::string& path, int n) { return path + ".backup-" + std::to_string(n); }

// `path` made safe inside a file: URI (the characters URIs give a meaning).
std::string UriPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '?' || c == '#' || c == '%') {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

bool readWhole(const std::string& path, std::string* bytes) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// A byte-exact copy.
bool copyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!readWhole(from, &bytes)) return false;
    FILE* f = fopen(to.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fflush(f) == 0 && ok;  // in the system's hands: it survives a killed process
    ok = fclose(f) == 0 && ok;
    if (!ok) std::remove(to.c_str());
    return ok;
}

uint32_t readWord(const unsigned char* p, bool bigEndian) {
    if (bigEndian) return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}
uint32_t readBigEndian(const unsigned char* p) { return readWord(p, true); }

// SQLite's WAL checksum over `n` bytes (a multiple of 8), continuing s[0], s[1].
void walChecksum(const unsigned char* p, size_t n, bool bigEndian, uint32_t s[2]) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
        s[0] += readWord(p + i, bigEndian) + s[1];
        s[1] += readWord(p + i + 4, bigEndian) + s[0];
    }
}

// What a log file holds, read without SQLite (which would recover or drop
// frames silently).
struct WalFacts {
    // Commits SQLite would silently drop: a bad header in front of whole
    // frames, or a commit of the current log after a frame that fails its
    // checksum, or a complete commit frame that fails it. What a killed process
    // leaves (a torn last transaction, never committed) is not damage.
    bool damaged = false;
    // Commits SQLite recovers from it (0 when there is no log file).
    int commits = 0;
};

WalFacts ReadWal(const std::string& walPath) {
    WalFacts facts;
    std::string bytes;
    if (!readWhole(walPath, &bytes) || bytes.size() < kWalHeaderSize) return facts;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint32_t magic = readBigEndian(b);
    const uint32_t pageSize = readBigEndian(b + 8);
    const bool validPageSize = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    const size_t frameSize = kWalFrameHeaderSize + (validPageSize ? pageSize : 0);
    const bool wholeFrame = bytes.size() >= kWalHeaderSize + kWalFrameHeaderSize + 512;
    if ((magic != kWalMagicLittleEndian && magic != kWalMagicBigEndian) || !validPageSize) {
        facts.damaged = wholeFrame;
        return facts;
    }
    const bool bigEndian = magic == kWalMagicBigEndian;
    uint32_t sum[2] = {0, 0};
    walChecksum(b, 24, bigEndian, sum);
    if (sum[0] != readBigEndian(b + 24) || sum[1] != readBigEndian(b + 28)) {
        facts.damaged = bytes.size() >= kWalHeaderSize + frameSize;
        return facts;
    }
    const uint32_t salt1 = readBigEndian(b + 16), salt2 = readBigEndian(b + 20);
    bool broken = false;
    for (size_t at = kWalHeaderSize; at + frameSize <= bytes.size(); at += frameSize) {
        const unsigned char* f = b + at;
        const bool ours = readBigEndian(f + 8) == salt1 && readBigEndian(f + 12) == salt2;
        const bool commit = readBigEndian(f + 4) != 0;
        if (broken) {
            if (ours && commit) {
                facts.damaged = true;
                return facts;
            }
            continue;
        }
        uint32_t next[2] = {sum[0], sum[1]};
        walChecksum(f, 8, bigEndian, next);
        walChecksum(f + kWalFrameHeaderSize, pageSize, bigEndian, next);
        if (!ours || next[0] != readBigEndian(f + 16) || next[1] != readBigEndian(f + 20)) {
            if (ours && commit) {
                facts.damaged = true;
                return facts;
            }
            broken = true;
            continue;
        }
        if (commit) ++facts.commits;
        sum[0] = next[0];
        sum[1] = next[1];
    }
    return facts;
}

// What the log mark says: the checkpoint the log's commits were made on top
// of, or (logAfter false) nothing beyond the main file.
struct LogMark {
    bool logAfter = false;
    int64_t generation = 0;
};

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

// A number kept in bf_meta; 0 when there is none (or no bf_meta yet).
int64_t MetaNumber(sqlite3* db, const char* name) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM bf_meta WHERE name = ?1", -1, &stmt, nullptr) != SQLITE_OK) return 0;
    sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
    const int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    return value;
}

// True when the database holds only our tables (or none yet) and kv has our columns.
bool SchemaIsOurs(sqlite3* db, std::string* why) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr) !=
        SQLITE_OK) {
        *why = sqlite3_errmsg(db);
        return false;
    }
    bool ours = true;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        bool known = false;
        for (const char* table : kOurTables) known = known || (name && strcmp(name, table) == 0);
        if (!known) {
            *why = std::string("a table of another program: ") + (name ? name : "");
            ours = false;
        }
    }
    sqlite3_finalize(stmt);
    if (!ours) return false;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('kv')", -1, &stmt, nullptr) != SQLITE_OK) {
        *why = sqlite3_errmsg(db);
        return false;
    }
    size_t column = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (column >= std::size(kKvColumns) || !name || strcmp(name, kKvColumns[column]) != 0) ours = false;
        ++column;
    }
    sqlite3_finalize(stmt);
    if (column != 0 && column != std::size(kKvColumns)) ours = false;
    if (!ours) *why = "a kv table of another shape";
    return ours;
}

// True when a file can be made in `folder` (a probe, removed at once).
bool folderIsWritable(const std::string& folder) {
    const std::string probe = folder + "/.store-write-probe";
    FILE* f = fopen(probe.c_str(), "wb");
    if (!f) return false;
    fclose(f);
    std::remove(probe.c_str());
    return true;
}

// True when `path` opens for writing (nothing is written).
bool fileIsWritable(const std::string& path) {
    FILE* f = fopen(path.c_str(), "r+b");
    if (!f) return false;
    fclose(f);
    return true;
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

// Keeps a file for inspection under path + `label` + the epoch, a name nobody
// uses yet; the log files go along (copied when `copy`, else moved). Returns
// the new name, "" on failure.
static std::string asideName(const std::string& path, const char* label) {
    std::string base = path + label + std::to_string(clock::now());
    std::string aside = base;
    for (int n = 2; fileExists(aside) && n <= kMaxAsideNames; ++n) aside = base + "-" + std::to_string(n);
    return aside;
}

// Moves the log files of `path` to the same names beside `aside`.
static void moveLogs(const std::string& path, const std::string& aside) {
    for (const char* suffix : {"-wal", "-journal"}) {
        if (fileExists(path + suffix)) rename((path + suffix).c_str(), (aside + suffix).c_str());
    }
    std::remove((path + "-shm").c_str());
}

static std::string setAside(const std::string& path, const char* label, bool copy) {
    const std::string aside = asideName(path, label);
    if (copy) {
        if (!copyFile(path, aside)) return "";
        struct stat log;
        if (stat((path + "-wal").c_str(), &log) == 0 && log.st_size > 0) copyFile(path + "-wal", aside + "-wal");
        return aside;
    }
    if (rename(path.c_str(), aside.c_str()) != 0) return "";
    moveLogs(path, aside);
    return aside;
}

bool Store::open(const std::string& path) {
    close();
    path_ = path;
    everOpened_ = true;
    writeErrorsLogged_ = 0;
    writeFailing_ = false;
    saveMoved_ = false;
    logHoldsCommits_ = false;
    logMarked_ = false;
    logMarkFailed_ = false;
    report_ = OpenReport();
    readHooksFromEnvironment();

    auto inMemory = [&](OpenStatus status, const std::string& why) {
        report_.status = status;
        report_.detail = why;
        logError("save store %s: %s; the game runs without saving", path.c_str(), why.c_str());
        return false;
    };

    std::string folder = parentFolder(path);
    if (!folder.empty() && !files::makeDirs(folder)) return inMemory(OpenStatus::NoFolder, "cannot create the folder");

    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return inMemory(OpenStatus::NotAFile, "not a regular file");
    const bool hadData = exists && st.st_size > 0;

    // A save we may not write is loaded as it is and never replaced.
    if (!folderIsWritable(folder.empty() ? "." : folder) || (exists && !fileIsWritable(path))) {
        std::string why;
        if (hadData && !loadReadOnly(path, &why))
            logWarn("save store %s: cannot be read either (%s)", path.c_str(), why.c_str());
        return inMemory(OpenStatus::ReadOnly, "the save or its folder cannot be written");
    }

    // What the log and its mark hold, before SQLite reads (and moves) the log.
    const WalFacts wal = ReadWal(path + "-wal");
    const LogMark mark = ReadLogMark(path + kLogMarkSuffix);

    // A log whose later commits cannot be read: keep a byte-exact copy of both
    // files; SQLite then keeps every commit up to the damage.
    bool walDamaged = false;
    if (hadData && wal.damaged) {
        walDamaged = true;
        report_.keptAs = setAside(path, kDamagedLabel, true);
        logError("save store %s: the log is damaged; kept as %s", path.c_str(), report_.keptAs.c_str());
    }

    // A save that holds no game (missing, 0 bytes, or a store of ours without
    // entries) while a good backup holds one: the backup is the player's game.
    std::string why;
    int64_t backupTime = 0;
    int good = 0;  // the newest good backup (1 ... kBackupCount), 0 when none was looked for or found
    const bool holdsNoGame = !exists || (!walDamaged && wal.commits == 0 && holdsNoEntries(path, st.st_size));
    if (holdsNoGame) good = newestGoodBackup(&backupTime);
    const bool missing = good > 0 && !exists;
    OpenResult result = OpenResult::Ok;
    if (good > 0 && exists) {
        result = OpenResult::Damaged;
        why = hadData ? "a store without entries" : "an empty file (0 bytes)";
    } else if (exists && !hadData && wal.commits == 0 && anyBackupExists()) {
        // Backups were made, so a game was played here: a 0-byte save is
        // damage even when no backup is good (a first launch killed before
        // its first write leaves one too, with no backups).
        result = OpenResult::Damaged;
        why = "an empty file (0 bytes)";
    } else if (!missing) {
        result = openFile(path, &why);
    }
    if (result == OpenResult::Ok && !missing) {
        report_.status = walDamaged ? OpenStatus::WalDamaged : hadData ? OpenStatus::Opened : OpenStatus::Fresh;
        // Commits were made after the main file's last checkpoint and the log
        // holds none of them: it was lost.
        if (kLogMarkTrusted && !walDamaged && db_->wal && mark.logAfter && mark.generation == checkpointGeneration_ &&
            wal.commits == 0) {
            report_.status = OpenStatus::WalMissing;
            report_.checkpointTime = checkpointTime_;
            report_.keptAs = setAside(path, kLogMissingLabel, true);
            logError(
                "save store %s: the log with the commits after the checkpoint of %lld is missing; the main "
                "file is kept as %s and played on",
                path.c_str(), static_cast<long long>(checkpointTime_), report_.keptAs.c_str());
        }
        afterOpen(hadData);
        return true;
    }
    if (result == OpenResult::Locked) {
        values_.clear();
        return inMemory(OpenStatus::Locked, "in use by another copy of the game (" + why + ")");
    }

    if (result == OpenResult::Damaged) {
        report_.keptAs = setAside(path, kDamagedLabel, false);
        if (report_.keptAs.empty()) {
            return inMemory(OpenStatus::DamagedFresh,
                            "cannot be read (" + why + ") nor set aside (" + strerror(errno) + ")");
        }
        if (good == 0) good = newestGoodBackup(&backupTime);
        logError("save store %s cannot be read (%s); kept as %s, %s", path.c_str(), why.c_str(), report_.keptAs.c_str(),
                 good > 0 ? "restoring the newest good backup" : "starting a fresh store");
        report_.detail = why;
    } else if (missing) {
        // Logs left behind by a save that is gone belong to it, not to the
        // backup that takes its place: kept aside, never replayed onto it.
        if (fileExists(path + "-wal") || fileExists(path + "-journal")) {
            const std::string aside = asideName(path, kDamagedLabel);
            moveLogs(path, aside);
            logWarn("save store %s: the logs of the missing save are kept as %s-*", path.c_str(), aside.c_str());
        }
        logError("save store %s is missing; restoring the newest good backup", path.c_str());
        report_.detail = "the save is missing";
    }
    if (result == OpenResult::Damaged || missing) {
        // No new game is started while a good backup holds one: a backup that
        // cannot be put in place is tried again at the next launch.
        if (good > 0 && !putBackupInPlace(good)) {
            return inMemory(OpenStatus::NoFolder,
                            "the newest good backup " + BackupName(path, good) + " cannot be put in place (" +
                                strerror(errno) + ")");
        }
        result = openFile(path, &why);
        if (result == OpenResult::Ok) {
            report_.status = good == 0 ? OpenStatus::DamagedFresh
                : missing              ? OpenStatus::MissingRestored
                                       : OpenStatus::Restored;
            report_.restoredTime = good > 0 ? backupTime : 0;
            afterOpen(false);
            return true;
        }
    }
    return inMemory(OpenStatus::NoFolder, "cannot be opened (" + why + ")");
}

// Launch is a quiet moment: whatever the log recovered moves into the main
// file (stamped with a new checkpoint, which also retires the mark), and a
// save that just proved good is backed up.
void Store::afterOpen(bool backup) {
    logHoldsCommits_ = true;
    checkpoint();
    if (backup) makeBackup();
}

// Checks the file without writing to it (so a foreign file is kept byte-exact),
// then switches it to our journal settings and loads every entry into values_.
Store::OpenResult Store::openFile(const std::string& path, std::string* why) {
    auto db = std::make_unique<Database>();
    int rc = sqlite3_open_v2(path.c_str(), &db->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto failure = [&](int code) {
        *why = db->db ? sqlite3_errmsg(db->db) : sqlite3_errstr(code);
        if (why->empty() || *why == "not an error") *why = sqlite3_errstr(code);
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) return OpenResult::Locked;
        return isDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
    };
    if (rc != SQLITE_OK) return failure(rc);
    sqlite3_extended_result_codes(db->db, 1);
    sqlite3_busy_timeout(db->db, kBusyTimeoutMs);

    if ((rc = db->run("PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return failure(rc);
    // Reads only, up to the schema check.
    std::string check;
    if ((rc = db->run("PRAGMA quick_check", &check)) != SQLITE_OK) return failure(rc);
    if (check != "ok") {
        *why = "integrity check: " + check;
        return OpenResult::Damaged;
    }
    if (!SchemaIsOurs(db->db, why)) return OpenResult::Damaged;
    // A second copy holding the save shows at the first write lock.
    if ((rc = db->run("BEGIN IMMEDIATE")) != SQLITE_OK) return failure(rc);
    if ((rc = db->run("COMMIT")) != SQLITE_OK) return failure(rc);

    std::string mode;
    if ((rc = db->run("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return failure(rc);
    db->wal = mode == "wal";
    if (!db->wal) logWarn("save store: WAL mode not available, using journal mode %s", mode.c_str());
    if ((rc = db->run("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return failure(rc);
    // Checkpoints only at quiet points (see quietPoint), never inside a frame's commit.
    if ((rc = db->run("PRAGMA wal_autocheckpoint=0")) != SQLITE_OK) return failure(rc);
    if ((rc = db->run(kSchema)) != SQLITE_OK) return failure(rc);

    if ((rc = sqlite3_prepare_v2(db->db, kUpsertSql, -1, &db->upsert, nullptr)) != SQLITE_OK) return failure(rc);
    if ((rc = sqlite3_prepare_v2(db->db, kDeleteSql, -1, &db->remove, nullptr)) != SQLITE_OK) return failure(rc);
    if ((rc = sqlite3_prepare_v2(db->db, "BEGIN", -1, &db->begin, nullptr)) != SQLITE_OK) return failure(rc);
    if ((rc = sqlite3_prepare_v2(db->db, "COMMIT", -1, &db->commit, nullptr)) != SQLITE_OK) return failure(rc);

    std::map<std::string, Value> loaded;
    if ((rc = loadRows(db->db, path, &loaded)) != SQLITE_OK) return failure(rc);
    // The main file's last checkpoint (none in a save older than the stamp).
    checkpointGeneration_ = MetaNumber(db->db, kCheckpointGenerationName);
    checkpointTime_ = MetaNumber(db->db, kCheckpointTimeName);
    values_ = std::move(loaded);
    pending_.clear();
    db_ = std::move(db);
    return OpenResult::Ok;
}

// Reads the values of a save we may not write; nothing is written to it.
bool Store::loadReadOnly(const std::string& path, std::string* why) {
    for (const char* options : {"?mode=ro", "?immutable=1"}) {
        sqlite3* db = nullptr;
        const std::string uri = "file:" + UriPath(path) + options;
        int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        std::map<std::string, Value> loaded;
        if (rc == SQLITE_OK) rc = loadRows(db, path, &loaded);
        *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        if (rc == SQLITE_OK) {
            values_ = std::move(loaded);
            return true;
        }
    }
    return false;
}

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

// True when the save at `path` (of `size` bytes, its log holding no commit)
// holds no entry: 0 bytes, or a store of ours without entries or without its
// table. Read as it is on disk, without writing to it.
bool Store::holdsNoEntries(const std::string& path, int64_t size) {
    if (size == 0) return true;
    std::map<std::string, Value> loaded;
    std::string why;
    bool hasTable = false;
    int64_t backupTime = 0;
    return readStoreFile(path, "?immutable=1", &loaded, &hasTable, &backupTime, &why) && loaded.empty();
}

// A rolling backup made with SQLite's online backup: ".backup-1" is the
// newest, older ones move up, the oldest beyond kBackupCount is dropped.
void Store::makeBackup() {
    // A save without entries holds no game: it never takes a backup's place.
    if (!db_ || values_.empty()) return;
    const std::string incoming = path_ + ".backup-new";
    if (!backupTo(incoming)) {
        logWarn("save store %s: backup failed", path_.c_str());
        return;
    }
    for (int n = kBackupCount - 1; n >= 1; --n) {
        if (fileExists(BackupName(path_, n))) rename(BackupName(path_, n).c_str(), BackupName(path_, n + 1).c_str());
    }
    rename(incoming.c_str(), BackupName(path_, 1).c_str());
    committedSinceBackup_ = false;
}

bool Store::backupTo(const std::string& file) {
    if (transactionDepth_ > 0) return false;
    flush();
    if (!db_ || db_->inTransaction) return false;
    std::remove(file.c_str());
    sqlite3* dst = nullptr;
    bool ok = sqlite3_open_v2(file.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* backup = sqlite3_backup_init(dst, "main", db_->db, "main");
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        if (sqlite3_backup_finish(backup) != SQLITE_OK) ok = false;
    }
    if (ok) {
        // One self-contained file, stamped with the moment it was made.
        const std::string sql = "PRAGMA journal_mode=DELETE;" + std::string(kMetaSchema) +
            ";INSERT OR REPLACE INTO bf_meta(name, value) VALUES('" + kBackupTimeName + "', " +
            std::to_string(clock::now()) + ")";
        ok = sqlite3_exec(dst, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close_v2(dst);
    if (!ok) std::remove(file.c_str());
    return ok;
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

// Reads every row of kv into *out; rows of an unknown kind are skipped.
int Store::loadRows(sqlite3* db, const std::string& path, std::map<std::string, Value>* out) {
    int skipped = 0;
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectSql, -1, &select, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        Value value;
        switch (sqlite3_column_int(select, 1)) {
            case Entry::Bool:
                value.kind = Entry::Bool;
                value.number = sqlite3_column_int64(select, 2) != 0 ? 1 : 0;
                break;
            case Entry::Int:
                value.kind = Entry::Int;
                value.number = sqlite3_column_int64(select, 2);
                break;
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
        (*out)[key] = std::move(value);
    }
    sqlite3_finalize(select);
    if (skipped > 0) logWarn("save store %s: skipped %d entries of unknown kind", path.c_str(), skipped);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void Store::readHooksFromEnvironment() {
    const char* log = getenv(kCommitLogVariable);
    g_commitLogPath = log ? log : "";
    const char* kill = getenv(kKillAtCommitVariable);
    g_killAtCommit = kill ? std::strtoll(kill, nullptr, 10) : 0;
}

// After every successful commit: the campaign's log line and its kill.
void Store::afterCommit() {
    ++g_commitCount;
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
    // The first commit since the checkpoint: the mark says so before it lands
    // (tried again at the next commits while it cannot be written).
    const bool firstInLog = !logHoldsCommits_;
    if (!logMarked_) logMarked_ = markLog(true);
    if (db_->step(db_->commit) == SQLITE_OK) {
        db_->inTransaction = false;
        logHoldsCommits_ = true;
        // A commit into a file no longer at the save's path is not saved.
        writeFailing_ = saveWasMoved();
        afterCommit();
        pending_.clear();
        if (flushListener_) flushListener_();
        return;
    }
    writeFailing_ = true;
    noteWriteError("flush");
    if (firstInLog && logMarked_) logMarked_ = !markLog(false);  // nothing reached the log after all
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
