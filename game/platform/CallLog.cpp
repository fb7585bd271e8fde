// CallLog.cpp - the recorded platform calls and their JSON.
#include "platform/CallLog.h"

#include <cstdio>

#include "engine/core/json.h"

namespace {

// Keeps platform calls in the order they were recorded and turns them into a JSON array on
// request. Arguments and extra fields are moved into the list, and json only reads it, so it can
// be called repeatedly.
std::string JsonArg(const CallArg& arg) {
    if (const auto* s = std::get_if<std::string>(&arg)) return bf::JsonString(*s);
    if (const auto* i = std::get_if<long long>(&arg)) return std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&arg)) return *b ? "true" : "false";
    // Shortest text that reads back as the same double (1.13f -> 1.1299999952316284).
    char buf[40];
    // Seventeen significant digits let any finite double read back exactly: 0.5 prints as 0.5, 0.1
    // as 0.10000000000000001. The longest such text has 24 characters, which fits the buffer.
    std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(arg));
    return buf;
}

}  // namespace

void CallLog::record(const std::string& name, std::vector<CallArg> args, std::map<std::string, std::string> extra) {
    calls_.push_back(PlatformCall{name, std::move(args), std::move(extra)});
}

std::string CallLog::json() const {
    std::string out = "[";
    for (size_t i = 0; i < calls_.size(); ++i) {
        const PlatformCall& c = calls_[i];
        if (i) out += ",";
        out += "{\"name\":" + bf::JsonString(c.name) + ",\"args\":[";
        for (size_t a = 0; a < c.args.size(); ++a) {
            if (a) out += ",";
            out += JsonArg(c.args[a]);
        }
        out += "]";
        // The map iterates in key order, so the extra fields come out sorted by name, not in the
        // order they were added.
        for (const auto& [key, value] : c.extra) out += "," + bf::JsonString(key) + ":" + bf::JsonString(value);
        out += "}";
    }
    return out + "]";
}
