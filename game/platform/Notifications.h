// Notifications.h - the local notifications the game schedules: kept until
// cancelled, each with the time it asked for and that time normalised (day
// 32 of a month is the 1st of the next).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A local notification waiting to fire.
struct PendingNotification {
    std::string message;
    int year, month, day, hour, minute, second;  // as asked
    int64_t fireEpoch;                           // normalised local time
    std::string fire;                            // "YYYY-MM-DD HH:MM:SS"
};

class NotificationSchedule {
public:
    // Keeps a notification; returns its normalised fire time text, "" (and
    // keeps nothing) for a moment past the clock's range.
    std::string add(const std::string& message, int year, int month, int day, int hour, int minute, int second);
    void cancelAll() { pending_.clear(); }
    const std::vector<PendingNotification>& pending() const { return pending_; }
    // JSON array: [{"message":"...","fire":"2027-01-04 17:00:00","epoch":1798992000}, ...]
    std::string json() const;

private:
    std::vector<PendingNotification> pending_;
};
