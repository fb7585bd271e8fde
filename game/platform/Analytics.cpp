// Analytics.cpp - analytics events and crash-log lines: recorded, written to
// the analytics log of the data folder (AnalyticsLog.h), and the event to the
// engine log.
#include "platform/Analytics.h"

#include "engine/core/log.h"
#include "platform/AnalyticsLog.h"
#include "platform/DesktopActivity.h"

void Analytics::SendEvent(const std::string& category, const std::string& action, const std::string& label,
                          const int& value) {
    DesktopActivity& activity = DesktopActivity::shared();
    activity.record("SendEvent", {category, action, label, static_cast<long long>(value)});
    AppendAnalyticsLine("event\t" + category + "\t" + action + "\t" + label + "\t" + std::to_string(value));
    bf::logInfo("%s _ %s _ %s", category.c_str(), action.c_str(), label.c_str());
}

void Analytics::SendCrashlyticsLog(const std::string& text) {
    DesktopActivity& activity = DesktopActivity::shared();
    activity.record("SendCrashlyticsLog", {text});
    AppendAnalyticsLine("crash\t" + text);
}
