// SaveFile.h - the portable save file: the whole store of one game as text a
// person can read, to carry a game to another machine (or browser) and back.
//
//   # brassfern save: ...                         comment lines start with '#'
//   format brassfern-save 1                       format name and version
//   game 1.0.0                                    the version of the game that wrote it
//   exported 2024-05-01T12:00:00Z                 when, in UTC
//   entry int "KEY_MONEY_ABOVE" 12                one line per store entry:
//   entry bool "Push" true                          kind, quoted key, value
//   entry float "BGM_VOLUME" 0.45
//   checksum crc32 1a2b3c4d                       CRC-32 of every line above, each ended by "\n"
//
// Nothing of the machine (paths, names) is written. Reading checks, in this
// order, and stops at the first problem with a message that names it: the
// format and version, that the file is whole (ends in its checksum line), the
// checksum, every line's shape, then every entry against the game's key
// table (SaveKeys.h): a key it keeps, of its kind, inside its range. Pure
// functions of bytes: the desktop and the browser build share them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/store/store.h"

// Name and version of the format this game writes and reads.
constexpr const char* kSaveFormatName = "brassfern-save";
constexpr int kSaveFormatVersion = 1;
// Largest file an import reads; a whole save is a few tens of kilobytes.
constexpr size_t kMaxSaveFileBytes = 1 << 20;

// What is wrong with a file (or with the save it was to replace).
struct SaveFileProblem {
    enum Kind {
        None,
        Unreadable,    // the file cannot be read
        Folder,        // a folder, not a file
        NotAFile,      // not a regular file: a pipe, a device, a socket
        TooLarge,      // larger than kMaxSaveFileBytes
        NotASave,      // not a save file of this game
        OtherVersion,  // a format version this game does not read
        CutShort,      // no checksum line at the end: the file is incomplete
        Checksum,      // the content does not match its checksum
        Malformed,     // a line of the wrong shape
        DuplicateKey,  // one key twice
        UnknownKey,    // a key the game does not keep
        WrongType,     // a value of another kind than the game keeps
        OutOfRange,    // a value outside what the game could have written
        SaveInUse,     // the save is open in a running game
        SaveUnusable,  // the current save cannot be opened or written
        BackupFailed,  // the current save could not be backed up first
        WriteFailed,   // the new save could not be committed
    };
    Kind kind = None;
    std::string message;  // English, for the command line and the log: names what is wrong
    std::string key;      // the entry concerned, when there is one

    explicit operator bool() const { return kind != None; }
};

// The whole file for `entries` (sorted or not), exported at `epochSeconds`.
std::string WriteSaveText(const std::vector<bf::Store::Entry>& entries, int64_t epochSeconds);

// Reads and checks a save text. On success *out holds every entry, sorted by key.
SaveFileProblem ReadSaveText(const std::string& bytes, std::vector<bf::Store::Entry>* out);

// Checks entries against the key table (the last step of ReadSaveText).
SaveFileProblem CheckSaveEntries(const std::vector<bf::Store::Entry>& entries);

// Why a launch cannot play one entry of the save: of another kind or out of
// its key's range, as an import would refuse it; "" when it can, and for a
// key the table does not name (left as it is).
std::string SaveEntryProblem(const bf::Store::Entry& entry);

// CRC-32 (the common IEEE polynomial) of `bytes`.
uint32_t Crc32(const std::string& bytes);
