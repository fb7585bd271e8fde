// SaveTransfer.h - moving a whole game out of the store into a save file and
// back: the export, the reading and checking of a file, and the replacement
// of the save by a checked one.
//
// What it promises:
// - A file is read and checked whole (SaveFile.h) before the store is touched;
//   a refused file leaves the save byte for byte as it was.
// - A replacement first writes a backup of the current save next to it (a
//   file that no rolling backup overwrites, named in the result), then
//   replaces every entry in ONE commit: a failure or a kill leaves the old
//   game or the new one, never a mix.
// - Values reach the store only through its setters (bound, never SQL text),
//   and only for keys of the game's key table.
// The desktop program (flags, a dropped file) and the browser build call the
// same functions.
#pragma once

#include <string>
#include <vector>

#include "engine/store/store.h"
#include "state/SaveFile.h"

struct SaveTransferResult {
    SaveFileProblem problem;  // kind None when it worked
    std::string backupPath;   // after a replacement: the file that holds the old game
    size_t entryCount = 0;    // entries exported or imported
};

// Reads and checks the file at `path`: a save text, or a store file of ours
// (a save or a backup of one, as named after an import), which gets the same
// entry checks. On success *out holds every entry, sorted by key.
SaveFileProblem LoadSaveFile(const std::string& path, std::vector<bf::Store::Entry>* out);

// The problem, if any, that keeps an opened store from being read or replaced
// (a running game holds it, it cannot be written).
SaveFileProblem StoreProblem(const bf::Store& store, bool forWriting);

// Writes every entry of `store` (opened) to `file`, replacing it whole.
SaveTransferResult ExportSave(const bf::Store& store, const std::string& file);

// Replaces the whole save of `store` (opened) by `entries` (checked), after
// a backup of the current save.
SaveTransferResult ReplaceSave(bf::Store& store, const std::vector<bf::Store::Entry>& entries);

// The game's own words for a problem, for its dialog.
std::string SaveProblemJapanese(const SaveFileProblem& problem);
