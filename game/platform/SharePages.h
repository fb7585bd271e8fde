// SharePages.h - the web share pages of the social networks, which the
// desktop stand-in opens in the browser in place of the phone's share sheet:
// X (Twitter)'s post intent, Facebook's sharer and LINE's share page, each
// given the post's text and the linked page, escaped for the address.
#pragma once

#include <string>

// The share page of `service` (ShareUtils' codes 1, 2, 4) with `text` and the
// link `pageUrl`; "" for a code with no page. Facebook's sharer takes the link
// and, as a quote, the text.
std::string SharePageUrl(int service, const std::string& text, const std::string& pageUrl);
