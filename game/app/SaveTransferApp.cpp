// SaveTransferApp.cpp - the export and import flags and the dropped file.
#include "app/SaveTransferApp.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/automation/session.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "platform/DesktopActivity.h"
#include "platform/ShareUtils.h"
#include "state/SaveTransfer.h"

using bf::Store;

namespace {

// Moves a save in and out of the game through command-line flags, a file dropped on the window,
// and an export of the running game. The flag handlers open the shared store, do their work and
// close it in one go. A dropped file passes through the globals below in stages instead:
// FileDropped checks it and asks, OnAnswer marks it accepted and requests a relaunch,
// ApplyAcceptedImport swaps the save and leaves a message, and TellImportResult shows it. Each
// stage relies on what the one before left behind.
const char* kAskTitle = "セーブデータの読み込み";
const char* kAskMessage = "今のゲームを、このファイルのゲームに置き換えますか？\n今のゲームはバックアップに残ります。";
const char* kRefusedTitle = "読み込めません";
// Begins with a line break because it is appended straight after the reason for the refusal.
const char* kRefusedTail = "\n今のゲームはそのままです。";
const char* kDoneTitle = "読み込み完了";
const char* kDoneMessage = "ゲームを置き換えました。\n元のゲームの控え：\n";
const char* kExportRefusedTitle = "書き出せません";
// Where the page's export is written before the browser downloads it: outside
// the data folder, so that it never joins the save kept in IndexedDB.
const char* kExportFolder = "/tmp";
const char* kExportName = "brassfern.bfsave";

// The file the player dropped, checked, waiting for the answer (or for the relaunch).
std::vector<Store::Entry> g_dropped;
// Not owned. It lets OnAnswer, a plain function with no captures, reach the application.
bf::Application* g_app = nullptr;
// True from the player's OK until ApplyAcceptedImport takes it down; g_dropped must stay untouched
// for that long.
bool g_accepted = false;
// What to tell at the next launch ("" = nothing).
std::string g_resultTitle, g_resultMessage;
// The file named on the command line.
std::string g_flagFile;

std::string SavePath() { return bf::files::dataDir() + "/" + bf::kStoreFileName; }

// True for whatever stat can reach, a folder included; a stat that fails for any reason counts as
// absent.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// "/a/b/old.bfsave" gives "old.bfsave"; a path without a slash comes back whole, and one ending in
// a slash gives "".
std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The printed line promises an unchanged save, so this belongs only on paths where nothing was
// replaced. It returns the status so that callers can refuse and leave in one statement.
int Refuse(const char* what, const std::string& file, const SaveFileProblem& problem) {
    std::fprintf(stderr, "brassfern: cannot %s %s: %s; the save is unchanged\n", what, file.c_str(),
                 problem.message.c_str());
    return SaveTransferApp::kRefusedStatus;
}

int ExportFlag(const std::string& file) {
    const std::string save = SavePath();
    // Turned away before the store is opened, so the export never depends on what open() does with
    // a path that holds nothing.
    if (!Exists(save)) {
        std::fprintf(stderr, "brassfern: there is no save at %s to export\n", save.c_str());
        return SaveTransferApp::kRefusedStatus;
    }
    Store& store = Store::shared();
    store.open(save);
    SaveTransferResult result;
    // A store problem goes into the same result the export would fill, so a single check after
    // close() covers both.
    result.problem = StoreProblem(store, false);
    if (!result.problem) result = ExportSave(store, file);
    store.close();
    if (result.problem) return Refuse("export to", file, result.problem);
    std::printf("exported %zu entries of %s to %s\n", result.entryCount, save.c_str(), file.c_str());
    return 0;
}

int ImportFlag(const std::string& file) {
    // The whole file is checked before the save is opened at all.
    std::vector<Store::Entry> entries;
    SaveFileProblem problem = LoadSaveFile(file, &entries);
    if (problem) return Refuse("import", file, problem);
    Store& store = Store::shared();
    store.open(SavePath());
    const SaveTransferResult result = ReplaceSave(store, entries);
    store.close();
    if (result.problem) return Refuse("import", file, result.problem);
    std::printf("imported %zu entries from %s into %s\n", result.entryCount, file.c_str(), SavePath().c_str());
    std::printf("the old game is kept in %s (brassfern --import-save %s brings it back)\n", result.backupPath.c_str(),
                result.backupPath.c_str());
    return 0;
}

// Only answer 1 goes ahead; any other value forgets the held entries. Nothing is written here,
// because the running game still uses the save.
void OnAnswer(int answer) {
    if (answer != 1 || !g_app || g_dropped.empty()) {
        g_dropped.clear();
        return;
    }
    // Raised before the request, so the relaunch finds it set however soon it begins.
    g_accepted = true;
    g_app->requestRelaunch();
}

}  // namespace

namespace SaveTransferApp {

// Both flags share takeFile, which parks the value in g_flagFile for the run step to read later.
// There is one slot, so a second flag would overwrite the first one's file.
std::vector<bf::CommandLineFlag> Flags() {
    auto takeFile = [](const std::string& value, std::string* error) {
        if (value.empty()) *error = "a save file is needed";
        g_flagFile = value;
        return !value.empty();
    };
    return {
        {"--export-save", "FILE", "write the whole save to FILE (a text file to carry to another machine)", takeFile,
         [] { return ExportFlag(g_flagFile); }},
        {"--import-save", "FILE", "replace the save by FILE's game after checking it; a backup keeps the old one",
         takeFile, [] { return ImportFlag(g_flagFile); }},
    };
}

void FileDropped(bf::Application& app, const std::string& path) {
    // One thing at a time: a file dropped while a dialog is up, or while an
    // accepted import waits for its relaunch, is ignored.
    if (g_accepted || DesktopActivity::shared().openDialogCount() > 0) {
        bf::logInfo("dropped file %s ignored: a dialog is open", path.c_str());
        return;
    }
    std::vector<Store::Entry> entries;
    const SaveFileProblem problem = LoadSaveFile(path, &entries);
    if (problem) {
        bf::logWarn("dropped file %s refused: %s", path.c_str(), problem.message.c_str());
        ShareUtils::ShowAlert(kRefusedTitle, SaveProblemJapanese(problem) + kRefusedTail);
        return;
    }
    // The checked entries are kept in memory, not the path, so what gets imported is what was
    // checked even if the file changes before the answer.
    g_dropped = std::move(entries);
    g_app = &app;
    ShareUtils::ShowAlertOkCancel(kAskTitle, kAskMessage, OnAnswer);
}

// Uses the shared store as it stands and leaves it open, since the game goes on playing on it.
std::string ExportRunningGame() {
    Store& store = Store::shared();
    const std::string file = std::string(kExportFolder) + "/" + kExportName;
    SaveTransferResult result;
    result.problem = StoreProblem(store, false);
    if (!result.problem) result = ExportSave(store, file);
    if (result.problem) {
        bf::logWarn("export refused: %s", result.problem.message.c_str());
        ShareUtils::ShowAlert(kExportRefusedTitle, SaveProblemJapanese(result.problem));
        return "";
    }
    bf::logInfo("exported %zu entries of the save to %s", result.entryCount, file.c_str());
    return file;
}

void ApplyAcceptedImport() {
    if (!g_accepted) {
        // A question left unanswered (its dialog went with the old game) is forgotten.
        g_dropped.clear();
        return;
    }
    // Taken down before the work, so a failed import is not tried again at the next relaunch.
    g_accepted = false;
    Store& store = Store::shared();
    // The store's own path wins when it has one; SavePath() is only the fallback.
    store.open(store.path().empty() ? SavePath() : store.path());
    const SaveTransferResult result = ReplaceSave(store, g_dropped);
    store.close();
    g_dropped.clear();
    if (result.problem) {
        bf::logWarn("dropped save not imported: %s", result.problem.message.c_str());
        g_resultTitle = kRefusedTitle;
        g_resultMessage = SaveProblemJapanese(result.problem) + kRefusedTail;
    } else {
        g_resultTitle = kDoneTitle;
        g_resultMessage = kDoneMessage + FileName(result.backupPath);
    }
}

void TellImportResult() {
    // An empty title means no import ran. Clearing both strings below makes each result show once.
    if (g_resultTitle.empty()) return;
    ShareUtils::ShowAlert(g_resultTitle, g_resultMessage);
    g_resultTitle.clear();
    g_resultMessage.clear();
}

}  // namespace SaveTransferApp
