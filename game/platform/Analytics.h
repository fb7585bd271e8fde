// Analytics.h - analytics events and the crash-report log line, handed to the
// activity.
#pragma once

#include <string>

class Analytics {
public:
    // One event (category, action, label, value); also writes
    // "category _ action _ label" to the engine log.
    static void SendEvent(const std::string& category, const std::string& action, const std::string& label,
                          const int& value);
    // One line for the crash reports.
    static void SendCrashlyticsLog(const std::string& text);
};
