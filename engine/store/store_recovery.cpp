// store_recovery.cpp - opening a save, and what is done with one that is
// damaged, empty, missing or cannot be written.
//
// Nothing is written to a file before it has been checked: the log is read
// byte by byte before SQLite sees it (SQLite would recover or drop frames
// silently), the main file gets a quick check and a schema check through a
// connection that has not written yet, and a file that fails is set aside
// as it was found (main file and log, read before SQLite touched them)
// before anything takes its place.
//
// What is told: a main file SQLite cannot read or that fails its checks, a
// kv table of another shape (a missing key constraint shows when our
// statements are prepared), another program's tables, a save without entries
// or of 0 bytes while a good backup holds a game, a main file emptied beside
// its log, a log with a damaged commit, a log lost after commits (through the
// log mark, store_log_mark.cpp), and, through the program's entry check,
// entries of the wrong kind or outside their key's range.
//
// What cannot be told, and why:
// - A log cut short at a commit boundary: it is exactly what a process
//   killed before its later commits leaves.
// - A value changed inside a page that stays well-formed and in range (a bit
//   flip in money): SQLite pages carry no checksum, and the quick check
//   proves structure, not content.
// - An older save (or backup) copied over the save with its log: a whole,
//   consistent store of ours, like any other.
// - A log lost together with its mark, or in the moment between the first
//   commit after a checkpoint and the mark that names it: nothing is left
//   that says commits were made.
// - In the browser, a lost log (see kLogMarkTrusted).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/store/store_internal.h"

namespace bf {

using namespace store_detail;

namespace {

// Waiting for a lock: another process's at open, or the store thread's
// short write when it begins a new log. SQLite's own handler sleeps 1, 2,
// 5, 10 ms...; ours looks again every kBusyPollMicros, so a commit waits no
// longer than the lock is held.
constexpr int kBusyTimeoutMs = 200;
constexpr int kBusyPollMicros = 50;

int WaitBriefly(void*, int attempts) {
    if (int64_t(attempts) * kBusyPollMicros >= int64_t(kBusyTimeoutMs) * 1000) return 0;
    usleep(kBusyPollMicros);
    return 1;
}
// Numbered names tried when setting a damaged file aside in the same second.
constexpr int kMaxAsideNames = 100;
// What a kept-aside file is named after: a damaged save, or a main file whose
// log was lost (path + label + epoch).
constexpr const char* kDamagedLabel = ".corrupt-";
constexpr const char* kLogMissingLabel = ".log-missing-";
// ... or a save some of whose entries were dropped at launch.
constexpr const char* kDroppedLabel = ".dropped-";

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
// The only tables a save of ours holds, and the columns of kv.
constexpr const char* kOurTables[] = {"kv", "bf_meta"};
constexpr const char* kKvColumns[] = {"key", "kind", "value"};

// In the browser the save folder is copied to IndexedDB file by file after
// commits, so the mark and the log it names can be copied at different
// moments and disagree with nothing lost: a lost log is not told there.
#ifdef __EMSCRIPTEN__
constexpr bool kLogMarkTrusted = false;
#else
constexpr bool kLogMarkTrusted = true;
#endif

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
    // A whole, valid header, and the salts it gives the log's frames.
    bool hasHeader = false;
    uint32_t salts[2] = {0, 0};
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
    const uint32_t salt1 = readBigEndian(b + kWalSaltsAt), salt2 = readBigEndian(b + kWalSaltsAt + 4);
    facts.hasHeader = true;
    facts.salts[0] = salt1;
    facts.salts[1] = salt2;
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

// A file kept aside is named path + `label` + the epoch, a name nobody uses yet.
std::string asideName(const std::string& path, const char* label) {
    std::string base = path + label + std::to_string(clock::now());
    std::string aside = base;
    for (int n = 2; fileExists(aside) && n <= kMaxAsideNames; ++n) aside = base + "-" + std::to_string(n);
    return aside;
}

// Moves the log files of `path` to the same names beside `aside`.
void moveLogs(const std::string& path, const std::string& aside) {
    for (const char* suffix : {"-wal", "-journal"}) {
        if (fileExists(path + suffix)) rename((path + suffix).c_str(), (aside + suffix).c_str());
    }
    std::remove((path + "-shm").c_str());
}

}  // namespace

bool Store::AsFound::read(const std::string& path) {
    struct stat st;
    whole = false;
    if (stat(path.c_str(), &st) == 0 && st.st_size > kMaxAsFoundBytes) return false;
    if (stat((path + "-wal").c_str(), &st) == 0 && st.st_size > kMaxAsFoundBytes) return false;
    if (!readWhole(path, &main)) main.clear();
    if (!fileExists(path + "-wal") || !readWhole(path + "-wal", &log)) log.clear();
    whole = true;
    return true;
}

// Keeps the save at `path` for inspection as it was found, main file and log
// both (SQLite may have changed them since: a connection that closes moves
// the log in). With `removeOriginal` the files at path go (a backup or a
// fresh store takes their place); else they stay and are played on. Returns
// the aside's name, "" on failure.
std::string Store::setAside(const std::string& path, const char* label, bool removeOriginal) const {
    const std::string aside = asideName(path, label);
    if (!asFound_.whole) {
        // Too large to have been read whole: the files as they are now.
        if (!removeOriginal) {
            if (!copyFile(path, aside)) return "";
            struct stat log;
            if (stat((path + "-wal").c_str(), &log) == 0 && log.st_size > 0) copyFile(path + "-wal", aside + "-wal");
            return aside;
        }
        if (rename(path.c_str(), aside.c_str()) != 0) return "";
        moveLogs(path, aside);
        return aside;
    }
    if (!writeWhole(aside, asFound_.main)) return "";
    if (!asFound_.log.empty() && !writeWhole(aside + "-wal", asFound_.log)) {
        const int error = errno;
        std::remove(aside.c_str());
        errno = error;
        return "";
    }
    if (removeOriginal) {
        if (std::remove(path.c_str()) != 0) {
            const int error = errno;
            std::remove(aside.c_str());
            std::remove((aside + "-wal").c_str());
            errno = error;
            return "";
        }
        std::remove((path + "-wal").c_str());
        if (fileExists(path + "-journal")) rename((path + "-journal").c_str(), (aside + "-journal").c_str());
        std::remove((path + "-shm").c_str());
    }
    return aside;
}

namespace store_detail {

int64_t MetaNumber(sqlite3* db, const char* name) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM bf_meta WHERE name = ?1", -1, &stmt, nullptr) != SQLITE_OK) return 0;
    sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
    const int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    return value;
}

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

}  // namespace store_detail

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
        asFound_ = AsFound();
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

    // What the log and its mark hold, before SQLite reads (and moves) the log;
    // and the bytes of both files as found, for any copy kept aside.
    const WalFacts wal = ReadWal(path + "-wal");
    const LogMark mark = ReadLogMark(path + kLogMarkSuffix);
    asFound_.read(path);

    // A log whose later commits cannot be read: keep a byte-exact copy of both
    // files; SQLite then keeps every commit up to the damage.
    bool walDamaged = false;
    if (hadData && wal.damaged) {
        walDamaged = true;
        report_.keptAs = setAside(path, kDamagedLabel, false);
        logError("save store %s: the log is damaged; kept as %s", path.c_str(), report_.keptAs.c_str());
    }

    // A save that holds no game (missing, 0 bytes, or a store of ours without
    // entries) while a good backup holds one: the backup is the player's game.
    std::string why;
    int64_t backupTime = 0;
    int good = 0;  // the newest good backup (1 ... kBackupCount), 0 when none was looked for or found
    // A main file emptied beside its log is damage: the log holds only the
    // pages changed since the last checkpoint, never the whole game.
    const bool emptyBesideLog = exists && !hadData && (wal.commits > 0 || wal.damaged);
    const bool holdsNoGame =
        !exists || emptyBesideLog || (!walDamaged && wal.commits == 0 && holdsNoEntries(path, st.st_size));
    if (holdsNoGame) good = newestGoodBackup(&backupTime);
    const bool missing = good > 0 && !exists;
    OpenResult result = OpenResult::Ok;
    if (emptyBesideLog) {
        result = OpenResult::Damaged;
        why = "an empty file (0 bytes) beside its log";
    } else if (good > 0 && exists) {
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
        // holds none of them: it was lost. A log started afresh since the
        // mark was written (other salts: SQLite restarts a log only once its
        // every frame is in the main file) and killed before its first commit
        // landed lost nothing.
        const bool restartedSinceMark =
            mark.hasSalts && wal.hasHeader && (wal.salts[0] != mark.salts[0] || wal.salts[1] != mark.salts[1]);
        if (kLogMarkTrusted && !walDamaged && db_->wal && mark.logAfter && mark.generation == checkpointGeneration_ &&
            wal.commits == 0 && !restartedSinceMark) {
            report_.status = OpenStatus::WalMissing;
            report_.checkpointTime = checkpointTime_;
            report_.keptAs = setAside(path, kLogMissingLabel, false);
            logError(
                "save store %s: the log with the commits after the checkpoint of %lld is missing; the main "
                "file is kept as %s and played on",
                path.c_str(), static_cast<long long>(checkpointTime_), report_.keptAs.c_str());
        }
        dropEntriesThatFailTheCheck();
        afterOpen(hadData);
        return true;
    }
    if (result == OpenResult::Locked) {
        values_.clear();
        return inMemory(OpenStatus::Locked, "in use by another copy of the game (" + why + ")");
    }

    if (result == OpenResult::Damaged) {
        report_.keptAs = setAside(path, kDamagedLabel, true);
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
            asFound_.read(path);  // the restored backup, for a copy of entries that fail the check
            dropEntriesThatFailTheCheck();
            afterOpen(false);
            return true;
        }
    }
    return inMemory(OpenStatus::NoFolder, "cannot be opened (" + why + ")");
}

// Entries the program could never have written (of another kind, out of
// range) are dropped, so their defaults play; the save as found is kept
// aside first and the keys are reported.
void Store::dropEntriesThatFailTheCheck() {
    if (!entryCheck_ || !db_) return;
    std::vector<std::string> failing;
    for (const Entry& entry : entries()) {
        const std::string problem = entryCheck_(entry);
        if (problem.empty()) continue;
        logError("save store %s: %s; dropped, its default plays", path_.c_str(), problem.c_str());
        failing.push_back(entry.key);
    }
    if (failing.empty()) return;
    report_.droppedKeptAs = setAside(path_, kDroppedLabel, false);
    if (report_.droppedKeptAs.empty()) {
        logError("save store %s: cannot keep a copy (%s); nothing is dropped", path_.c_str(), strerror(errno));
        return;
    }
    for (const std::string& key : failing) erase(key);
    flush();
    report_.droppedKeys = std::move(failing);
}

// Launch is a quiet moment: whatever the log recovered moves into the main
// file (stamped with a new checkpoint, which also retires the mark), and a
// save that just proved good is backed up.
void Store::afterOpen(bool backup) {
    asFound_ = AsFound();
    logHoldsCommits_ = true;
    checkpoint();
    if (backup) makeBackup();
    if (kQuietWorkOnThread && db_->wal) {
        // The log is begun now, at launch, not by the first commit of play.
        StartLogAfresh(db_->db);
        worker_ = std::make_unique<StoreWorker>();
        if (!worker_->start(path_)) worker_.reset();
    }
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
    sqlite3_busy_handler(db->db, WaitBriefly, nullptr);

    if (kQuietWorkOnThread) {
        // Held by a lock of our own on the file, which SQLite's locks leave
        // alone (flock and fcntl locks are apart), so that the store's thread
        // can open its own connection.
        db->holdFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (db->holdFd < 0) return failure(SQLITE_CANTOPEN);
        if (flock(db->holdFd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                *why = "the save is held by another copy";
                return OpenResult::Locked;
            }
            // A file system without such locks: played on, unguarded.
            logWarn("save store %s: cannot lock the save (%s); a second copy of the game would not be noticed",
                    path.c_str(), strerror(errno));
        }
    } else if ((rc = db->run("PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) {
        return failure(rc);
    }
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

}  // namespace bf
