// web_page.cpp - hands web pages to the backend the session set.
#include "engine/platform/web_page.h"

#include "engine/core/log.h"
#include "engine/platform/backend.h"

namespace bf {

namespace {
Backend* g_backend = nullptr;
}  // namespace

bool OpenWebPage(const std::string& url) {
    if (!g_backend) {
        logInfo("web page (nothing can show it here): %s", url.c_str());
        return false;
    }
    return g_backend->openUrl(url);
}

void SetWebPageBackend(Backend* backend) { g_backend = backend; }

}  // namespace bf
