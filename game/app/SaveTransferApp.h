// SaveTransferApp.h - the desktop program's ways to move a save: the flags
// `--export-save FILE` and `--import-save FILE`, and a save file dropped onto
// the window, which the game asks about in its own dialog and imports through
// the same checks (state/SaveTransfer.h) on a relaunch.
//
// A dropped file is read and checked at once; a bad one is refused with the
// reason, a good one asks "replace the current game?". Only on OK does the
// game relaunch: the running game's models are dropped first, then the save
// is replaced in one commit, then the game launches on the new save and says
// which file keeps the old game.
#pragma once

#include <string>
#include <vector>

#include "engine/core/application.h"

namespace SaveTransferApp {

// Exit status of a refused or failed export or import.
constexpr int kRefusedStatus = 1;

// The program's flags (AppDelegate::commandLineFlags); each runs alone.
std::vector<bf::CommandLineFlag> Flags();

// A file dropped onto the window: checks it and asks (or tells why not).
// The page's "import" hands the picked file over the same way.
void FileDropped(bf::Application& app, const std::string& path);
// The page's "export": writes the running game's whole save to a save file
// (the same file `--export-save` writes) in the temporary folder and returns
// its path; "" after telling the player why not.
std::string ExportRunningGame();
// Between the old game's end and the new launch: replaces the save when the
// player said yes (and forgets a dropped file still asked about). Called from
// the relaunch hook, with the store closed.
void ApplyAcceptedImport();
// At launch: tells the player how the import went, if one just ran.
void TellImportResult();

}  // namespace SaveTransferApp
