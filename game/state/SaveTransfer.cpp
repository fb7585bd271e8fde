// SaveTransfer.cpp - export, file checks and the one-commit replacement of
// the save.
#include "state/SaveTransfer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/clock.h"
#include "engine/core/log.h"

using bf::Store;
using P = SaveFileProblem;

namespace {

// The first bytes of every SQLite database file.
constexpr char kSqliteHeader[] = "SQLite format 3";
// Names tried for the backup when one of the same second exists.
constexpr int kMaxBackupNames = 100;

// Leaves `key` empty, which suits the kinds raised here: SaveProblemJapanese prints a key only for
// UnknownKey, WrongType and OutOfRange.
SaveFileProblem Problem(P::Kind kind, std::string message) {
    SaveFileProblem p;
    p.kind = kind;
    p.message = std::move(message);
    return p;
}

// Anything stat can reach counts as taken, a folder as well as a file.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The save's path + ".before-import-YYYYMMDD-HHMMSS" (UTC), unused so far.
std::string BackupNameForImport(const std::string& savePath) {
    const time_t now = time_t(bf::clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    // Noon UTC on 1 May 2024 gives "20240501-120000": 15 characters and the terminator, well
    // inside the 32-byte buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = savePath + ".before-import-" + stamp;
    std::string name = base;
    // The bare name is tried first, so the first suffix is "-2": a second import within the same
    // second gets "...-120000-2".
    for (int n = 2; Exists(name) && n <= kMaxBackupNames; ++n) name = base + "-" + std::to_string(n);
    return name;
}

// Writes one entry through the store's setters.
void Put(Store& store, const Store::Entry& e) {
    // The text is converted without looking for parse errors, so entries must have passed
    // CheckSaveEntries before they get here. For a Bool, only the exact text "true" stores true.
    switch (e.kind) {
        case Store::Entry::Bool:
            store.setBool(e.key, e.text == "true");
            break;
        case Store::Entry::Int:
            store.setInt64(e.key, std::strtoll(e.text.c_str(), nullptr, 10));
            break;
        case Store::Entry::Float:
            store.setFloat(e.key, std::strtof(e.text.c_str(), nullptr));
            break;
        case Store::Entry::String:
            store.setString(e.key, e.text);
            break;
    }
}

}  // namespace

SaveFileProblem LoadSaveFile(const std::string& path, std::vector<Store::Entry>* out) {
    struct stat st;
    // stat follows symbolic links, so a link is judged by the file it points to.
    if (stat(path.c_str(), &st) != 0) return Problem(P::Unreadable, "cannot read " + path + ": " + strerror(errno));
    // Told as what it is: a pipe or a device could be read without end.
    if (S_ISDIR(st.st_mode)) return Problem(P::Folder, "cannot read " + path + ": it is a folder, not a regular file");
    if (!S_ISREG(st.st_mode)) {
        // Folders and regular files are already ruled out, so what is neither a pipe nor a socket
        // is reported as a device.
        const char* what = S_ISFIFO(st.st_mode) ? "a pipe (FIFO)" : S_ISSOCK(st.st_mode) ? "a socket" : "a device";
        return Problem(P::NotAFile, "cannot read " + path + ": it is " + what + ", not a regular file");
    }
    // Checked before any byte is loaded, which bounds the memory used below. A file of exactly
    // 1,048,576 bytes still passes, and the limit holds for store files too.
    if (size_t(st.st_size) > kMaxSaveFileBytes)
        return Problem(P::TooLarge,
                       "the file is " + std::to_string(st.st_size) + " bytes, more than any save (" +
                           std::to_string(kMaxSaveFileBytes) + ")");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // Streaming an empty file sets the failure bit because no character was inserted. The size
    // test keeps that from being reported as unreadable, so an empty file goes on to ReadSaveText
    // for its verdict.
    if (!(in && bytes << in.rdbuf()) && st.st_size > 0) return Problem(P::Unreadable, "cannot read " + path);
    const std::string text = bytes.str();
    // Compares 15 characters, without the literal's terminator. A shorter file simply compares
    // unequal and is treated as text.
    if (text.compare(0, sizeof kSqliteHeader - 1, kSqliteHeader) != 0) return ReadSaveText(text, out);

    // A store file of ours: read through the store, then the same entry checks.
    std::vector<Store::Entry> entries;
    std::string why;
    if (!Store::readSaveFile(path, &entries, &why))
        return Problem(P::NotASave, "not a save of this game that can be read (" + why + ")");
    SaveFileProblem problem = CheckSaveEntries(entries);
    // The caller's vector is assigned only after the checks pass; a refused store file leaves it
    // untouched.
    if (!problem) *out = std::move(entries);
    return problem;
}

SaveFileProblem StoreProblem(const Store& store, bool forWriting) {
    using Status = Store::OpenStatus;
    const Status status = store.openReport().status;
    // Tested first so that a locked save gets the advice to quit the game rather than the general
    // message below.
    if (status == Status::Locked)
        return Problem(P::SaveInUse, "the save " + store.path() + " is open in a running game: quit the game first");
    // A store that is not open is accepted in one case only: the caller just wants to read and the
    // status is ReadOnly. For writing, it is refused whatever the status.
    if (!store.isOpen() && (forWriting || status != Status::ReadOnly))
        return Problem(P::SaveUnusable,
                       "the save " + store.path() + " cannot be " + (forWriting ? "written" : "read") + " (" +
                           store.openReport().detail + ")");
    return SaveFileProblem{};
}

SaveTransferResult ExportSave(const Store& store, const std::string& file) {
    SaveTransferResult result;
    const std::vector<Store::Entry> entries = store.entries();
    const std::string text = WriteSaveText(entries, bf::clock::now());
    // Written beside the target and moved over it, so a failed write never
    // leaves half a file under the name.
    const std::string part = file + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        // The flush pushes buffered bytes out first, so a failure such as a full disk shows here,
        // while the target is still untouched.
        if (!out) {
            std::remove(part.c_str());
            result.problem = Problem(P::Unreadable, "cannot write " + file);
            return result;
        }
    }
    // The inner block has closed the stream by now. The part file lies in the target's own folder,
    // so this is a rename within one directory, not a copy.
    if (std::rename(part.c_str(), file.c_str()) != 0) {
        std::remove(part.c_str());
        result.problem = Problem(P::Unreadable, "cannot write " + file);
        return result;
    }
    result.entryCount = entries.size();
    return result;
}

SaveTransferResult ReplaceSave(Store& store, const std::vector<Store::Entry>& entries) {
    SaveTransferResult result;
    // Assigns and tests at once: a SaveFileProblem converts to true when it holds a problem.
    if ((result.problem = StoreProblem(store, true))) return result;

    result.backupPath = BackupNameForImport(store.path());
    if (!store.backupTo(result.backupPath)) {
        // Cleared so that the result never names a backup that was not made. Nothing in the store
        // has changed at this point.
        result.backupPath.clear();
        result.problem = Problem(P::BackupFailed, "the current save could not be backed up, so it was left as it was");
        return result;
    }

    std::set<std::string> incoming;
    for (const Store::Entry& e : entries) incoming.insert(e.key);
    {
        // Erasures and writes share this transaction, and the block ends it before writeFailing()
        // is asked below. With old keys A and B and incoming B and C, A is erased, B overwritten
        // and C added.
        Store::Transaction replacement(store);
        for (const Store::Entry& old : store.entries()) {
            if (!incoming.count(old.key)) store.erase(old.key);
        }
        for (const Store::Entry& e : entries) Put(store, e);
    }
    if (store.writeFailing()) {
        // backupPath stays set here, since the backup was made before the write failed.
        result.problem = Problem(P::WriteFailed, "the new save could not be written; the old game is still the save");
        return result;
    }
    result.entryCount = entries.size();
    bf::logInfo("save replaced by an import of %zu entries; the old game is kept as %s", entries.size(),
                result.backupPath.c_str());
    return result;
}

std::string SaveProblemJapanese(const SaveFileProblem& problem) {
    switch (problem.kind) {
        case P::None:
            return "";
        case P::Unreadable:
            return "ファイルを読み込めませんでした。";
        case P::Folder:
            return "フォルダは読み込めません。\nセーブデータのファイルを選んでください。";
        case P::NotAFile:
            return "普通のファイルではないため、\n読み込めません。";
        case P::TooLarge:
        case P::NotASave:
            return "このゲームのセーブデータではありません。";
        case P::OtherVersion:
            return "このバージョンでは読み込めない形式のセーブデータです。";
        case P::CutShort:
            return "ファイルが途中で切れています。";
        case P::Checksum:
            return "ファイルが書き換えられているか、壊れています。";
        case P::Malformed:
        case P::DuplicateKey:
            return "ファイルの中身が正しくありません。";
        case P::UnknownKey:
        case P::WrongType:
        case P::OutOfRange:
            // The key is shown so the player can tell which entry was refused.
            return "このゲームにはありえない値が入っています。（" + problem.key + "）";
        case P::SaveInUse:
            return "セーブデータが別のゲームで使われています。";
        case P::SaveUnusable:
            return "今のセーブデータに書き込めません。";
        case P::BackupFailed:
            return "今のゲームのバックアップを作れませんでした。";
        case P::WriteFailed:
            return "書き込みに失敗しました。";
    }
    // Reached only by a value outside the enumerators, as each of them returns above. A new kind
    // needs its own case, or its dialog would be empty.
    return "";
}
