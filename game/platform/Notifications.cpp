// Notifications.cpp - the scheduled local notifications and their JSON.
#include "platform/Notifications.h"

#include "engine/core/clock.h"
#include "engine/core/json.h"

std::string NotificationSchedule::add(const std::string& message, int year, int month, int day, int hour, int minute,
                                      int second) {
    PendingNotification n{message, year, month, day, hour, minute, second, 0, ""};
    n.fireEpoch = bf::clock::fromLocal(year, month, day, hour, minute, second);
    // A moment past the clock's own range (a reminder days after 9999-12-31)
    // would never come: it is not kept.
    if (n.fireEpoch > bf::clock::kLatestTime) return "";
    n.fire = bf::clock::localText(n.fireEpoch);
    pending_.push_back(n);
    return n.fire;
}

std::string NotificationSchedule::json() const {
    std::string out = "[";
    for (size_t i = 0; i < pending_.size(); ++i) {
        const PendingNotification& n = pending_[i];
        // The comma goes before each entry but the first, so an empty schedule gives "[]".
        if (i) out += ",";
        out += "{\"message\":" + bf::JsonString(n.message) + ",\"fire\":" + bf::JsonString(n.fire) +
            ",\"epoch\":" + std::to_string(n.fireEpoch) + "}";
    }
    return out + "]";
}
