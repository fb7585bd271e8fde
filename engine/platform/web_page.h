// web_page.h - opening a web page from the program, through the backend the
// session runs on (the system's browser on the desktop). The backend opens
// only plain http:// and https:// addresses, started without a shell; nothing
// opens before the session starts, after it ends, or when it runs headless.
#pragma once

#include <string>

namespace bf {

class Backend;

// `text` (UTF-8) made fit for a query value of a web address: every byte but
// the unreserved letters, digits and "-._~" becomes %XX (upper-case hex), so
// blanks, line breaks, '&', '#', '+' and every non-ASCII letter travel as text.
std::string PercentEncode(const std::string& text);

// Opens `url`; false when it is refused or nothing can show it.
bool OpenWebPage(const std::string& url);
// For the session: the backend OpenWebPage goes through (null: none).
void SetWebPageBackend(Backend* backend);

}  // namespace bf
