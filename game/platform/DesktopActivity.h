// DesktopActivity.h - the desktop stand-in for the phone's activity: it
// records every platform call, draws the native views (alerts, the quit
// confirmation, the service chooser, the post dialog, the reward video, the
// footer banner with its hints and, when asked for, the full-screen ad card)
// above every scene and keeps the local notifications. With a desktop, a post
// opens the service's web share page in the browser instead (SharePages.h). Full-screen ads show nothing unless the old stand-in
// cards are switched on (AdViews.cpp). The player answers with the buttons, scripts with the
// platform's automation commands (PlatformCommands.h); both reach the game
// through the native entry points.
//
// The implementation is split by concern: DesktopActivity.cpp (overlay and
// dialog bookkeeping, state, the review page), AlertDialogs.cpp,
// ShareDialogs.cpp, RewardVideo.cpp and AdViews.cpp; the look is in
// DialogLook.h, the call log in CallLog.h, the notifications in
// Notifications.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/base.h"
#include "platform/CallLog.h"
#include "platform/Notifications.h"

namespace bf {
class Node;
class LayerColor;
class Label;
}  // namespace bf

class DesktopActivity {
public:
    // Z order of the first dialog in the overlay (the footer banner is below).
    static constexpr int kFirstDialogZ = 10;

    enum class DialogKind { Alert, AlertOkCancel, QuitConfirm, ServiceChooser, Post, Movie, FullScreenAd };

    static DesktopActivity& shared();

    // At launch: puts the activity's overlay above every scene.
    static void Install();
    // Before the scene graph goes (a relaunch, the end of the program): drops
    // the overlay, the dialogs and ad views (the call log, notifications and
    // the video switch stay).
    static void Reset();
    // At a relaunch, after Reset: what the activity shows starts as in a new
    // process (no header banner, the banner's hints from the first). What
    // lies outside the process stays: the call log the automation reads, the
    // scheduled notifications, the push switch, the video's and the cards'
    // availability.
    static void ResetProcessState();

    // --- call log (CallLog.h) ---
    void record(const std::string& name, std::vector<CallArg> args, std::map<std::string, std::string> extra = {}) {
        callLog_.record(name, std::move(args), std::move(extra));
    }
    const std::vector<PlatformCall>& calls() const { return callLog_.calls(); }
    std::string callLogJson() const { return callLog_.json(); }

    // --- requests of the facades ---
    void showAlert(const std::string& title, const std::string& message);
    void showAlertOkCancel(const std::string& title, const std::string& message);
    void checkFinishApplication(const std::string& title, const std::string& message);
    void showSelectServiceType(const std::string& title, int serviceMask);
    // A post: with a desktop, the service's web share page opens in the
    // browser; headless, or when no browser opens, the stand-in's own post
    // dialog shows. True when an answer will follow (that dialog, for Twitter
    // or Facebook); false when none will (LINE; a page in the browser), and
    // the game counts the post as made when the player comes back.
    bool showPostDialog(int service, const std::string& text, const std::string& url, const std::string& image);
    // True once after a share page was opened in the browser: the window's
    // getting the focus back is then the player's return from it.
    bool takeSharePageReturn();
    void showMovieAd();
    bool isMovieAdReady() const { return movieReady_; }
    void setMovieAdReady(bool ready) { movieReady_ = ready; }
    void showMarketReview(const std::string& url);
    void setHeaderAd(bool shown, int n);
    bool isHeaderAdShown() const { return headerShown_; }
    void setPushReceiverEnabled(bool on) { pushReceiver_ = on; }
    bool isPushReceiverEnabled() const { return pushReceiver_; }

    // --- notifications (Notifications.h) ---
    // Keeps a notification; returns its normalised fire time text ("" for
    // one past the clock's range, not kept).
    std::string addNotification(const std::string& message, int year, int month, int day, int hour, int minute,
                                int second) {
        return notifications_.add(message, year, month, day, hour, minute, second);
    }
    void cancelNotifications() { notifications_.cancelAll(); }
    const std::vector<PendingNotification>& notifications() const { return notifications_.pending(); }
    std::string pendingNotificationsJson() const { return notifications_.json(); }

    // --- stand-in ad kits ---
    void showFooterBanner(const std::string& locationId);
    void hideFooterBanner();
    bool isFooterBannerShown();
    // The hint the footer banner shows now; "" without a banner.
    std::string footerBannerHint();
    // Shows the spot's card when the cards are on; otherwise nothing (no fill).
    void showFullScreenAd(const std::string& spotId);
    // The old stand-in cards at the full-screen ad points (off at start).
    void setAdCardsShown(bool shown) { adCards_ = shown; }
    bool areAdCardsShown() const { return adCards_; }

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

    // JSON of what the activity shows: {"dialogs":["alert",...],"movieReady":true,
    // "headerAd":false,"footerBanner":true,"pushReceiver":true,"notifications":[...],
    // "adCards":false,"footerHint":"..."}
    std::string stateJson();

    // Per-frame work: the video's progress.
    void tick(float dt);

    // Without a desktop the review address is only recorded. Headless until
    // the launch says otherwise.
    void setHeadless(bool headless) { headless_ = headless; }
    bool isHeadless() const { return headless_; }

    // Back to a fresh start: no calls, dialogs, notifications; video ready;
    // no ad cards; the banner's hints from the first.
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
    // Opens the dialog over everything; the back key (Escape, Backspace) then
    // answers it as backOut does.
    void openDialog(Dialog dialog);
    void closeDialog(bf::Node* node);
    // What the back key does to the dialog `node`: what a player leaving it
    // would mean (cancel, or OK where OK is the only button; a video closed
    // early; an ad closed), as its own buttons do.
    void backOut(bf::Node* node);
    // Builders of the dialog nodes.
    bf::Node* buildMessageDialog(const std::string& title, const std::string& message, bool withCancel,
                                 DialogKind kind);
    bf::Node* buildServiceChooser(const std::string& title);
    bf::Node* buildPostDialog(int service, const std::string& text, const std::string& url, const std::string& image);
    bf::Node* buildMovie(Dialog* dialog);
    bf::Node* buildFullScreenAd(const std::string& spotId);
    // What the buttons of one dialog do (automation goes through them too).
    bool finishAlert(bf::Node* node, bool ok, std::string* error);
    void finishChooser(bf::Node* node, int service);
    void finishPost(bf::Node* node, const std::string& result);
    void endMovie(bf::Node* node, bool watched);
    // The video's progress: its bar, the seconds left, the end.
    void advanceMovie(float dt);

    CallLog callLog_;
    NotificationSchedule notifications_;
    std::vector<Dialog> dialogs_;
    bf::RefPtr<bf::Node> overlay_;
    bf::RefPtr<bf::Node> banner_;
    bool movieReady_ = true;
    bool headerShown_ = false;
    bool pushReceiver_ = true;
    bool headless_ = true;
    bool adCards_ = false;
    bool sharePageOpen_ = false;  // a share page went to the browser; not yet back
    int nextBannerHint_ = 0;      // the hint a new footer banner starts with
    int nextZ_ = kFirstDialogZ;
};

// The name of a dialog kind, as the dialog's node and the state JSON show it.
const char* DialogKindName(DesktopActivity::DialogKind kind);
// JSON of every platform call so far.
std::string CallLogJson();
// JSON of the pending local notifications.
std::string PendingNotificationsJson();
// JSON of the activity's visible state (see DesktopActivity::stateJson).
std::string PlatformStateJson();
