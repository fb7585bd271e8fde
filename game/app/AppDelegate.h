// AppDelegate.h - the application object: launch, background and foreground
// hooks, the reminder notifications, the review reward, the game's part of
// the automation interface and its own flags (moving a save).
#pragma once

#include "engine/core/application.h"
#include "state/GameVersion.h"

class AppDelegate : public bf::Application {
public:
    // Also names the save's key table to the store, so that a launch checks
    // every entry against it.
    AppDelegate();
    // Takes the key table's check back from the store: the store outlives the
    // game in a test process.
    ~AppDelegate() override;

    // The desktop window's title: the game's name.
    static constexpr const char* kWindowTitle = "ブラスファーン〜brassfern〜";

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // Back at the window after a share page in the browser: that post is paid.
    void applicationDidGainFocus() override;
    // Drops the platform's dialogs and banner before the scenes go.
    void applicationWillDropScenes() override;
    // Back to what a new process starts with: every in-memory counter, flag
    // and awaited answer of the game and its platform, and every model, so
    // that the next launch reads the store afresh.
    void applicationWillRelaunch() override;
    void seedRandom(uint32_t seed) override;
    std::vector<bf::ScriptCommand> automationCommands() override;
    // The platform's flags, then --export-save FILE and --import-save FILE.
    std::vector<bf::CommandLineFlag> commandLineFlags() override;
    // A save file dropped onto the window: asked about, then imported.
    void applicationDidReceiveFile(const std::string& path) override;
    // The page's "export": the running game's save as a save file.
    std::string applicationExportFile() override;
    std::string automationCallLog() override;
    // A key of the save's key table (SaveKeys.h).
    bool keepsStoreKey(const std::string& key) const override;

    // Schedules the reminders; called only from the background hook.
    static void SetNotifications();
    // Grants the review reward when due; called only from the launch hook.
    static void CheckReviewUnlock();
    // Runs and clears the pending-post slot: the return from a post that
    // reports nothing of its own.
    static void PayPendingPost();
};
