// web_page.cpp - hands web pages to the backend the session set; escapes
// text for web addresses.
#include "engine/platform/web_page.h"

#include "engine/core/log.h"
#include "engine/platform/backend.h"

namespace bf {

namespace {
// Borrowed, never deleted here: whoever sets it must set null again before the backend goes away.
Backend* g_backend = nullptr;
}  // namespace

std::string PercentEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte is the worst case, so this reservation covers the whole result.
    out.reserve(text.size() * 3);
    // Unsigned, so that bytes from 0x80 up still give table indexes 0 to 15: 0xC3 splits into 0xC
    // and 0x3.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

bool OpenWebPage(const std::string& url) {
    if (!g_backend) {
        logInfo("web page (nothing can show it here): %s", url.c_str());
        return false;
    }
    return g_backend->openUrl(url);
}

void SetWebPageBackend(Backend* backend) { g_backend = backend; }

}  // namespace bf
