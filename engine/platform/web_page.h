// web_page.h - opening a web page from the program, through the backend the
// session runs on (the system's browser on the desktop). The backend opens
// only plain http:// and https:// addresses, started without a shell; nothing
// opens before the session starts, after it ends, or when it runs headless.
#pragma once

#include <string>

namespace bf {

class Backend;

// Opens `url`; false when it is refused or nothing can show it.
bool OpenWebPage(const std::string& url);
// For the session: the backend OpenWebPage goes through (null: none).
void SetWebPageBackend(Backend* backend);

}  // namespace bf
