// web_address.cpp - the one check every backend makes before it hands an
// address to a browser.
#include "engine/platform/backend_internal.h"

namespace bf {

// Longest address handed to the browser; anything longer is refused.
constexpr size_t kMaxUrlLength = 2048;

bool IsSafeWebAddress(const std::string& url) {
    if (url.size() > kMaxUrlLength) return false;
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7f) return false;
    return true;
}

}  // namespace bf
