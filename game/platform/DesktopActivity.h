// DesktopActivity.h - the desktop stand-in for the phone's activity: it
// records every platform call, draws the native dialogs (alerts, the quit
// confirmation, the service chooser, the post dialog, the reward video, the
// full-screen ad card and the footer banner) above every scene, keeps the
// local notifications and writes the analytics log. The player answers with
// the buttons, scripts with PlatformAutomationCommand; both reach the game
// through the native entry points.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/base.h"

namespace bf {
class Node;
class LayerColor;
class Label;
}  // namespace bf

// --- call log -------------------------------------------------------------------

// One argument of a recorded call: text, whole number, real number or flag.
using CallArg = std::variant<std::string, long long, double, bool>;

struct PlatformCall {
    std::string name;
    std::vector<CallArg> args;
    std::map<std::string, std::string> extra;  // e.g. "fire" of a notification
};

// A local notification waiting to fire.
struct PendingNotification {
    std::string message;
    int year, month, day, hour, minute, second;  // as asked
    int64_t fireEpoch;                           // normalised local time
    std::string fire;                            // "YYYY-MM-DD HH:MM:SS"
};

class DesktopActivity {
public:
    enum class DialogKind { Alert, AlertOkCancel, QuitConfirm, ServiceChooser, Post, Movie, FullScreenAd };

    static DesktopActivity& shared();

    // At launch: puts the activity's overlay above every scene.
    static void Install();
    // Before a relaunch in the same process: drops the dialogs and ad views
    // (the call log, notifications and the video switch stay).
    static void Reset();

    // --- call log ---
    void record(const std::string& name, std::vector<CallArg> args, std::map<std::string, std::string> extra = {});
    const std::vector<PlatformCall>& calls() const { return calls_; }
    // JSON array: [{"name":"ShowAlert","args":["title","message"]}, ...]
    std::string callLogJson() const;

    // --- requests of the facades ---
    void showAlert(const std::string& title, const std::string& message);
    void showAlertOkCancel(const std::string& title, const std::string& message);
    void checkFinishApplication(const std::string& title, const std::string& message);
    void showSelectServiceType(const std::string& title, int serviceMask);
    void showPostDialog(int service, const std::string& text, const std::string& url, const std::string& image);
    void showMovieAd();
    bool isMovieAdReady() const { return movieReady_; }
    void setMovieAdReady(bool ready) { movieReady_ = ready; }
    void showMarketReview(const std::string& url);
    void setHeaderAd(bool shown, int n);
    bool isHeaderAdShown() const { return headerShown_; }
    void setPushReceiverEnabled(bool on) { pushReceiver_ = on; }
    bool isPushReceiverEnabled() const { return pushReceiver_; }

    // --- notifications ---
    // Keeps a notification; returns its normalised fire time text.
    std::string addNotification(const std::string& message, int year, int month, int day, int hour, int minute,
                                int second);
    void cancelNotifications() { notifications_.clear(); }
    const std::vector<PendingNotification>& notifications() const { return notifications_; }
    // JSON array: [{"message":"...","fire":"2027-01-04 17:00:00","epoch":1798992000}, ...]
    std::string pendingNotificationsJson() const;

    // --- analytics ---
    // Appends one line to the analytics log in the data directory.
    void appendAnalyticsLine(const std::string& line);
    std::string analyticsLogPath() const;

    // --- stand-in ad kits ---
    void showFooterBanner(const std::string& locationId);
    void hideFooterBanner();
    bool isFooterBannerShown();
    void showFullScreenAd(const std::string& spotId);

    // --- dialogs ---
    bool isDialogOpen(DialogKind kind);
    size_t openDialogCount();
    // Answers the newest dialog of the kind as its buttons do; false with a
    // message when no such dialog is open or the answer does not fit it.
    bool answerAlert(bool ok, std::string* error);
    bool chooseService(int service, std::string* error);             // 0 = cancel
    bool answerPost(const std::string& result, std::string* error);  // success|fail|cancel
    bool finishMovie(bool watched, std::string* error);
    bool closeFullScreenAd(std::string* error);

    // Script commands: answer, choose, post, movie, close-ad. False for other
    // words; *error is set when the command is ours but fails.
    bool automationCommand(const std::vector<std::string>& words, std::string* error);

    // JSON of what the activity shows: {"dialogs":["alert",...],"movieReady":true,
    // "headerAd":false,"footerBanner":true,"pushReceiver":true,"notifications":[...]}
    std::string stateJson();

    // Per-frame work: the video's progress, reaping browser launches.
    void tick(float dt);

    // Without a desktop the review address is only recorded. Default: headless
    // when SDL's video driver is "offscreen" or "dummy" or no display is set.
    void setHeadless(bool headless) { headless_ = headless; }
    bool isHeadless() const { return headless_; }

    // Back to a fresh start: no calls, dialogs, notifications; video ready.
    void clearAll();

private:
    struct Dialog {
        DialogKind kind;
        bf::RefPtr<bf::Node> node;
        int service = 0;                 // post dialog
        float elapsed = 0;               // video
        bf::LayerColor* bar = nullptr;   // video progress (owned by node)
        bf::Label* remaining = nullptr;  // video seconds left (owned by node)
    };

    DesktopActivity();
    // Drops the dialogs when the director threw our overlay away (a relaunch).
    void syncWithDirector();
    void dropViews();
    bf::Node* overlay();
    Dialog* newest(DialogKind kind);
    Dialog* find(bf::Node* node);
    void openDialog(Dialog dialog);
    void closeDialog(bf::Node* node);
    // Builders of the dialog nodes.
    bf::Node* buildMessageDialog(const std::string& title, const std::string& message, bool withCancel,
                                 DialogKind kind);
    bf::Node* buildServiceChooser(const std::string& title);
    bf::Node* buildPostDialog(int service, const std::string& text, const std::string& url, const std::string& image);
    bf::Node* buildMovie(Dialog* dialog);
    bf::Node* buildFullScreenAd(const std::string& spotId);
    void reapChildren();
    // What the buttons of one dialog do (automation goes through them too).
    bool finishAlert(bf::Node* node, bool ok, std::string* error);
    void finishChooser(bf::Node* node, int service);
    void finishPost(bf::Node* node, const std::string& result);
    void endMovie(bf::Node* node, bool watched);

    std::vector<PlatformCall> calls_;
    std::vector<PendingNotification> notifications_;
    std::vector<Dialog> dialogs_;
    bf::RefPtr<bf::Node> overlay_;
    bf::RefPtr<bf::Node> banner_;
    bool movieReady_ = true;
    bool headerShown_ = false;
    bool pushReceiver_ = true;
    bool headless_ = true;
    int nextZ_ = 10;
    std::vector<int> children_;  // browser processes not yet reaped
};

// The automation commands of the platform layer (see DesktopActivity::automationCommand).
bool PlatformAutomationCommand(const std::vector<std::string>& words, std::string* error);
// JSON of every platform call so far.
std::string CallLogJson();
// JSON of the pending local notifications.
std::string PendingNotificationsJson();
// JSON of the activity's visible state (see DesktopActivity::stateJson).
std::string PlatformStateJson();
