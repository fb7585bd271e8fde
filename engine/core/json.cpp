// json.cpp - JSON strings and numbers.
#include "engine/core/json.h"

#include <cmath>
#include <cstdio>

namespace bf {

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    // Bytes are read as unsigned so that UTF-8 bytes from 0x80 up do not test as below 0x20 and
    // pass through unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    return out + "\"";
}

std::string JsonNumber(double v) {
    // JSON has no NaN or infinity, so both become 0.
    if (!std::isfinite(v)) return "0";
    char buf[32];
    // Nearly whole values print as integers: 2.99996 gives 3. The 1e15 bound keeps the digits
    // within buf.
    if (std::fabs(v - std::round(v)) < 1e-4 && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    } else {
        // Large values may take an exponent, still valid JSON: 12345.6 gives 1.235e+04.
        std::snprintf(buf, sizeof buf, "%.4g", v);
    }
    return buf;
}

}  // namespace bf
