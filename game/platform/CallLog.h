// CallLog.h - every call the game makes to the platform layer (activity and
// ad kits), in order, with its arguments: what `dump calls` shows and what
// the platform tests compare.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

// One argument of a recorded call: text, whole number, real number or flag.
using CallArg = std::variant<std::string, long long, double, bool>;

struct PlatformCall {
    std::string name;
    std::vector<CallArg> args;
    std::map<std::string, std::string> extra;  // e.g. "fire" of a notification
};

class CallLog {
public:
    void record(const std::string& name, std::vector<CallArg> args, std::map<std::string, std::string> extra = {});
    const std::vector<PlatformCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // JSON array: [{"name":"ShowAlert","args":["title","message"]}, ...]; the
    // extra fields follow "args".
    std::string json() const;

private:
    std::vector<PlatformCall> calls_;
};
