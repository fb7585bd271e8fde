// AppDelegate.cpp - the game's lifecycle.
#include "app/AppDelegate.h"

#include <algorithm>

#include "album/CustomerListLayer.h"
#include "app/SaveTransferApp.h"
#include "app/SplashScene.h"
#include "engine/audio/audio.h"
#include "engine/core/clock.h"
#include "engine/scene/director.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "lending/LoanSelect.h"
#include "lending/ThreatenEvent.h"
#include "lending/TownScene.h"
#include "office/OfficeScene.h"
#include "platform/AdUtils.h"
#include "platform/DesktopActivity.h"
#include "platform/PlatformCommands.h"
#include "platform/ShareUtils.h"
#include "state/Common.h"
#include "state/DebtorData.h"
#include "state/GameLook.h"
#include "state/MapData.h"
#include "state/SaveData.h"
#include "state/SaveFile.h"
#include "state/SaveKeys.h"
#include "state/SoundManager.h"
#include "ui/UILayer.h"

using namespace bf;

namespace {
const char* kDailyReminder = "秘書「シマからお金を回収しましょう」";
const char* kYakuzaReminder = "秘書「ヤクザが事務所にきてます！」";
const char* kCollectReminder = "秘書「そろそろ顧客から回収できる時刻ですね。」";
constexpr int kDailyReminderDays = 30;
constexpr int kYakuzaReminderDays = 3;
constexpr int kCollectReminderMinLoans = 5;
constexpr int kCollectReminderMinDelay = 30;
constexpr int kReviewMinSeconds = 4;  // strictly more than this must have passed
}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle hooks
// ---------------------------------------------------------------------------

AppDelegate::AppDelegate() : bf::Application("brassfern") {
    windowTitle = kWindowTitle;
    windowIcon = "window_icon.png";
    version = kGameVersion;
    // A launch plays no entry an import would refuse for its kind or range.
    Store::shared().setEntryCheck(SaveEntryProblem);
}

AppDelegate::~AppDelegate() { Store::shared().setEntryCheck(nullptr); }

bool AppDelegate::keepsStoreKey(const std::string& key) const { return FindSaveKeyRule(key) != nullptr; }

bool AppDelegate::applicationDidFinishLaunching() {
    // The view (the design size, fixed width, 60 frames a second) is the engine's.
    Director::shared().setAnimationInterval(1.0f / 60.0f);
    Director::shared().setDisplayStats(false);
    // The game's fonts lack a few signs it writes (the full-width yen sign).
    Label::addFallbackFont(kFontTetsubin);
    Audio::shared().setMusicFolder(SoundManager::kBgmFolder);
    DesktopActivity::Install();
    DesktopActivity::shared().setHeadless(headless);

    ShareUtils::CancelNotification();
    CheckReviewUnlock();
    Singleton<SaveData>::GetInstance()->SetAppBack(true);
    AdUtils::registerAdUtils();
    Singleton<DebtorData>::GetInstance()->LoadBorrowdList();
    Director::shared().runWithScene(SplashScene::createScene());
    SaveTransferApp::TellImportResult();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::shared().stopAnimation();
    Audio::shared().pauseMusic();
    Audio::shared().pauseAllEffects();
    Singleton<DebtorData>::GetInstance()->SaveBorrowdList();
    SaveData* save = Singleton<SaveData>::GetInstance();
    if (save->GetTutorialType() == 10) {
        SetNotifications();
        save->SetBackground(clock::now());
    }
    Singleton<SoundManager>::GetInstance()->SaveVolumes();
    // Nothing animates now: commit, move the log into the save and back it up.
    Store::shared().quietPoint(true);
}

void AppDelegate::applicationWillEnterForeground() {
    Director::shared().startAnimation();
    ShareUtils::CancelNotification();
    Audio::shared().resumeMusic();
    Audio::shared().resumeAllEffects();
    Singleton<SaveData>::GetInstance()->SetAppBack(true);
    // This return is also the return from a share page, if one was open.
    DesktopActivity::shared().takeSharePageReturn();
    PayPendingPost();
}

void AppDelegate::applicationDidGainFocus() {
    // A share page opened in the browser reports nothing: the player's coming
    // back to the window is the return from it. Any other focus changes nothing.
    if (DesktopActivity::shared().takeSharePageReturn()) PayPendingPost();
}

void AppDelegate::PayPendingPost() {
    // A post that reports nothing of its own (LINE) is paid on the way back,
    // once: the slot is cleared before it runs.
    auto pending = ShareUtils::_lineCallback;
    ShareUtils::_lineCallback = nullptr;
    if (pending) pending(ShareUtils::kServiceLine);
}

void AppDelegate::applicationWillDropScenes() {
    // The platform's dialogs and banner are nodes: they go with the scenes.
    DesktopActivity::Reset();
}

void AppDelegate::applicationWillRelaunch() {
    // What a new process would start with, all of it here: the screens'
    // in-memory counters and flags at zero (the full-screen ad points count
    // from zero again), no answer of the platform awaited (a post, a pending
    // LINE post, a video, an alert), the stand-in kits and views as at
    // start, and no models. The store and what lies outside the process
    // stay (see DesktopActivity::ResetProcessState).
    OfficeScene::ResetProcessCounters();
    UILayer::ResetProcessCounters();
    LoanSelect::ResetProcessCounters();
    ThreatenEvent::ResetProcessCounters();
    TownScene::ShareFlag = false;
    CustomerListLayer::_checkReview = false;
    ShareUtils::ForgetPendingAnswers();
    AdUtils::ResetProcessState();
    DesktopActivity::ResetProcessState();
    Singleton<SoundManager>::DestroyInstance();
    Singleton<DebtorData>::DestroyInstance();
    Singleton<MapData>::DestroyInstance();
    Singleton<SaveData>::DestroyInstance();
    // Nothing of the old game is left to write: an accepted import replaces the save now.
    SaveTransferApp::ApplyAcceptedImport();
}

void AppDelegate::seedRandom(uint32_t seed) { Singleton<Common>::GetInstance()->seed(seed); }

std::vector<ScriptCommand> AppDelegate::automationCommands() { return PlatformScriptCommands(); }

std::vector<CommandLineFlag> AppDelegate::commandLineFlags() {
    std::vector<CommandLineFlag> flags = PlatformCommandLineFlags();
    for (CommandLineFlag& f : SaveTransferApp::Flags()) flags.push_back(std::move(f));
    return flags;
}

std::string AppDelegate::automationCallLog() { return CallLogJson(); }

void AppDelegate::applicationDidReceiveFile(const std::string& path) { SaveTransferApp::FileDropped(*this, path); }

std::string AppDelegate::applicationExportFile() { return SaveTransferApp::ExportRunningGame(); }

// ---------------------------------------------------------------------------
// Reminders and the review reward
// ---------------------------------------------------------------------------

void AppDelegate::SetNotifications() {
    if (!Singleton<SaveData>::GetInstance()->getPusuStateEnable()) return;
    const int64_t now = clock::now();
    const std::tm t = clock::local(now);
    const int year = t.tm_year + 1900, month = t.tm_mon + 1, day = t.tm_mday;

    for (int i = 0; i < kDailyReminderDays; ++i)
        ShareUtils::CreateNotification(kDailyReminder, year, month, day + i, 17, 0, 0);
    for (int i = 1; i <= kYakuzaReminderDays; ++i)
        ShareUtils::CreateNotification(kYakuzaReminder, year, month, day + i, t.tm_hour, t.tm_min, t.tm_sec);

    DebtorData* debtors = Singleton<DebtorData>::GetInstance();
    int64_t latest = 0;
    int pending = 0;
    for (int i = 0; i < DebtorData::kBorrowdSlotCount; ++i) {
        const auto& slot = debtors->borrowdPersons[i];
        if (slot.type == DebtorData::kEmptySlotType) continue;
        const int64_t remaining = int64_t(slot.time) + debtors->personalData[slot.type].returnTime - now;
        latest = std::max(latest, remaining);
        if (remaining > 0) ++pending;
    }
    if (latest == 0 || pending < kCollectReminderMinLoans) return;
    const std::tm f = clock::local(now + std::max<int64_t>(latest, kCollectReminderMinDelay));
    ShareUtils::CreateNotification(kCollectReminder, f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min,
                                   f.tm_sec);
}

void AppDelegate::CheckReviewUnlock() {
    DebtorData* debtors = Singleton<DebtorData>::GetInstance();
    // The unlock and the cleared start are one commit, so it counts once.
    Store::Transaction action;
    const int64_t start = debtors->GetReviewStart();
    if (start > 0 && clock::now() - start > kReviewMinSeconds) {
        debtors->SetReviewUnlock(true);
        debtors->personalData[0].appearCount += 1;
        debtors->UpdateDebtorPersonalData(0);
        debtors->DataSet();
        ShareUtils::ShowAlert("レビューありがとうございます！", "『弱気なおっさん』が解放されました！");
    }
    debtors->SetReviewStart(0);
}
