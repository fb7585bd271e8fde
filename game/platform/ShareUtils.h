// ShareUtils.h - the activity's services that talk to the player or the
// outside world: social-network posts, native alerts, the quit confirmation,
// local notifications and the store review page.
//
// A request that expects an answer stores a plain function in one of the
// static slots below before asking; the activity's answer (the entry points
// of NativeEntryPoints.h) calls it. Services: 1 Twitter, 2 Facebook, 4 LINE.
#pragma once

#include <string>

class ShareUtils {
public:
    // Answer with a service code (chooser, post results, pending LINE post).
    using ServiceCallback = void (*)(const int&);
    // Answer of an OK/cancel alert: above 0 is OK.
    using AlertCallback = void (*)(int);

    static constexpr int kServiceTwitter = 1;
    static constexpr int kServiceFacebook = 2;
    static constexpr int kServiceLine = 4;

    // --- sharing ---
    // Lets the player pick a service; `serviceMask` is handed on as given (the game passes 5).
    static void ShowSelectServiceTypeDialog(const std::string& title, const int& serviceMask, ServiceCallback callback);
    // Posts `text` with a link and an image; one of the three answers follows,
    // except for LINE and for a share page opened in the desktop's browser,
    // which report nothing: the pending slot `_lineCallback` is run by the app
    // on its next return to the foreground (or to the window, after a page).
    static void PostWithDialog(const int& service, const std::string& text, const std::string& url,
                               const std::string& image, ServiceCallback success, ServiceCallback fail,
                               ServiceCallback cancel);
    // Forgets a pending LINE post.
    static void ResetShare();
    // Forgets every answer slot, the pending LINE post with them: a new
    // process waits for no answer (the app's relaunch).
    static void ForgetPendingAnswers();
    static void ShowMarketReview(const std::string& url);

    // --- alerts ---
    static void ShowAlert(const std::string& title, const std::string& message);
    static void ShowAlertOkCancel(const std::string& title, const std::string& message, AlertCallback callback);
    // Asks whether to quit; OK ends the main loop.
    static void CheckFinishApplication(const std::string& title, const std::string& message);

    // --- notifications (local time, month 1-12; the day may run past the month's end) ---
    static void CreateNotification(const std::string& message, int year, int month, int day, int hour, int minute,
                                   int second);
    static void CancelNotification();
    static void setPushRecieverEnable(bool enable);

    // --- answer slots ---
    static ServiceCallback ms_selectServiceTypeCallback;
    static ServiceCallback ms_successPostCallback;
    static ServiceCallback ms_failPostCallback;
    static ServiceCallback ms_cancelPostCallback;
    static ServiceCallback _lineCallback;
    static AlertCallback ms_alertCallback;
};
