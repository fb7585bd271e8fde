// SharePages.cpp - the addresses of the social networks' web share pages.
#include "platform/SharePages.h"

#include "engine/platform/web_page.h"
#include "platform/ShareUtils.h"

namespace {

// Each service's base address is joined with the encoded text and link under the parameter names
// that service expects.
constexpr const char* kTwitterIntent = "https://twitter.com/intent/tweet";
constexpr const char* kFacebookSharer = "https://www.facebook.com/sharer/sharer.php";
constexpr const char* kLineShare = "https://social-plugins.line.me/lineit/share";

}  // namespace

std::string SharePageUrl(int service, const std::string& text, const std::string& pageUrl) {
    // Encoded before joining, since a raw "&" or "#" in the text would end its parameter early.
    const std::string t = bf::PercentEncode(text);
    const std::string u = bf::PercentEncode(pageUrl);
    switch (service) {
        case ShareUtils::kServiceTwitter:
            return std::string(kTwitterIntent) + "?text=" + t + "&url=" + u;
        case ShareUtils::kServiceFacebook:
            return std::string(kFacebookSharer) + "?u=" + u + "&quote=" + t;
        case ShareUtils::kServiceLine:
            return std::string(kLineShare) + "?url=" + u + "&text=" + t;
    }
    // showPostDialog takes the empty string as "no page" and shows its own dialog.
    return "";
}
