// ShareUtils.cpp - sharing, alerts, the quit confirmation, notifications and
// the review page, handed to the activity; the answer slots live here.
#include "platform/ShareUtils.h"

#include "platform/DesktopActivity.h"

// Each request is logged with record() and handed to the shared DesktopActivity, which does the
// work. Requests with an answer first put the caller's function in a static slot, because the
// answer arrives later through an entry point. There is one slot per kind of answer, so a new
// request overwrites the callback of an earlier one. _lineCallback stands apart: it is set only
// after the activity says that the post will not report its own success.
ShareUtils::ServiceCallback ShareUtils::ms_selectServiceTypeCallback = nullptr;
ShareUtils::ServiceCallback ShareUtils::ms_successPostCallback = nullptr;
ShareUtils::ServiceCallback ShareUtils::ms_failPostCallback = nullptr;
ShareUtils::ServiceCallback ShareUtils::ms_cancelPostCallback = nullptr;
ShareUtils::ServiceCallback ShareUtils::_lineCallback = nullptr;
ShareUtils::AlertCallback ShareUtils::ms_alertCallback = nullptr;

// --- sharing ------------------------------------------------------------------------

void ShareUtils::ShowSelectServiceTypeDialog(const std::string& title, const int& serviceMask,
                                             ServiceCallback callback) {
    // A post still pending from before must not be paid once the player has started a new share.
    ResetShare();
    ms_selectServiceTypeCallback = callback;
    DesktopActivity::shared().record("ShowSelectServiceTypeDialog", {title, static_cast<long long>(serviceMask)});
    DesktopActivity::shared().showSelectServiceType(title, serviceMask);
}

// The order matters. ResetShare comes first so that it can't wipe the new pending callback, the
// three answer slots are filled before the dialog can be answered, and _lineCallback is set last
// because it depends on showPostDialog's result. A Twitter post in the dialog leaves it null; the
// same post opened in the browser sets it to success.
void ShareUtils::PostWithDialog(const int& service, const std::string& text, const std::string& url,
                                const std::string& image, ServiceCallback success, ServiceCallback fail,
                                ServiceCallback cancel) {
    ResetShare();
    ms_successPostCallback = success;
    ms_failPostCallback = fail;
    ms_cancelPostCallback = cancel;
    DesktopActivity::shared().record("PostWithDialog", {static_cast<long long>(service), text, url, image});
    // A post that reports nothing of its own (LINE; a share page in the
    // browser) is paid on the next return to the game.
    if (!DesktopActivity::shared().showPostDialog(service, text, url, image)) _lineCallback = success;
}

// Clears only the pending slot; the chooser and post result slots keep their functions.
void ShareUtils::ResetShare() { _lineCallback = nullptr; }

void ShareUtils::ForgetPendingAnswers() {
    ms_selectServiceTypeCallback = nullptr;
    ms_successPostCallback = nullptr;
    ms_failPostCallback = nullptr;
    ms_cancelPostCallback = nullptr;
    _lineCallback = nullptr;
    ms_alertCallback = nullptr;
}

// No slot is filled here: the caller learns nothing about what the player did on the page.
void ShareUtils::ShowMarketReview(const std::string& url) {
    DesktopActivity::shared().record("ShowMarketReview", {url});
    DesktopActivity::shared().showMarketReview(url);
}

// --- alerts --------------------------------------------------------------------------

void ShareUtils::ShowAlert(const std::string& title, const std::string& message) {
    DesktopActivity::shared().record("ShowAlert", {title, message});
    DesktopActivity::shared().showAlert(title, message);
}

// The callback is stored before the alert is shown, so it is in place whenever the answer comes. A
// second alert takes over the slot of an unanswered first one.
void ShareUtils::ShowAlertOkCancel(const std::string& title, const std::string& message, AlertCallback callback) {
    ms_alertCallback = callback;
    DesktopActivity::shared().record("ShowAlertOkCancel", {title, message});
    DesktopActivity::shared().showAlertOkCancel(title, message);
}

// Takes no callback, as the answer is dealt with by the activity and not by the caller.
void ShareUtils::CheckFinishApplication(const std::string& title, const std::string& message) {
    DesktopActivity::shared().record("CheckFinishApplication", {title, message});
    DesktopActivity::shared().checkFinishApplication(title, message);
}

// --- notifications ---------------------------------------------------------------------

void ShareUtils::CreateNotification(const std::string& message, int year, int month, int day, int hour, int minute,
                                    int second) {
    DesktopActivity& activity = DesktopActivity::shared();
    // Unlike the other requests, this one acts before it is recorded, because the string returned
    // by addNotification goes into the record as "fire".
    const std::string fire = activity.addNotification(message, year, month, day, hour, minute, second);
    activity.record("CreateNotification",
                    {message, static_cast<long long>(year), static_cast<long long>(month), static_cast<long long>(day),
                     static_cast<long long>(hour), static_cast<long long>(minute), static_cast<long long>(second)},
                    {{"fire", fire}});
}

void ShareUtils::CancelNotification() {
    DesktopActivity::shared().record("CancelNotification", {});
    DesktopActivity::shared().cancelNotifications();
}

void ShareUtils::setPushRecieverEnable(bool enable) {
    DesktopActivity::shared().record("setPushRecieverEnable", {enable});
    DesktopActivity::shared().setPushReceiverEnabled(enable);
}
