// AdKits.cpp - the stand-in ad kits: calls are recorded with their arguments
// and drawn by the desktop activity (footer strip, full-screen card).
#include "platform/AdKits.h"

#include <set>

#include "engine/core/log.h"
#include "platform/DesktopActivity.h"

namespace {

// Records ad-kit calls in the shared activity's call log and lets that activity draw the result.
// Spot ids pass through one process-wide set: registering adds an id, show consults the set before
// it asks for a card, and reset empties it, so a spot has to be registered before it can be shown.
// The footer-banner functions keep no state here and forward to the activity.
std::set<std::string>& RegisteredSpots() {
    static std::set<std::string> spots;
    return spots;
}

}  // namespace

// --- i-mobile -----------------------------------------------------------------------

void IMobileAdKit::setTestMode(bool testMode) { DesktopActivity::shared().record("setTestMode", {testMode}); }

void IMobileAdKit::registerSpotFullScreen(const std::string& publisherId, const std::string& mediaId,
                                          const std::string& spotId) {
    DesktopActivity::shared().record("registerSpotFullScreen", {publisherId, mediaId, spotId});
    // A set holds one entry per id, so registering a spot again changes nothing here, though the
    // call is logged again.
    RegisteredSpots().insert(spotId);
}

void IMobileAdKit::show(const std::string& spotId) {
    // Recorded before the registration check, so the log also holds requests that show nothing.
    DesktopActivity::shared().record("show", {spotId});
    if (!isRegistered(spotId)) {
        // A real kit shows nothing for a spot it does not know.
        bf::logWarn("i-mobile: spot %s is not registered; no ad shown", spotId.c_str());
        return;
    }
    DesktopActivity::shared().showFullScreenAd(spotId);
}

bool IMobileAdKit::isRegistered(const std::string& spotId) { return RegisteredSpots().count(spotId) > 0; }

void IMobileAdKit::reset() { RegisteredSpots().clear(); }

// --- AdGeneration ------------------------------------------------------------------------

void AdGenerationKit::finishADG() {
    DesktopActivity::shared().record("finishADG", {});
    DesktopActivity::shared().hideFooterBanner();
}

void AdGenerationKit::initADGWithScale(const std::string& locationId, const std::string& adType,
                                       const std::string& horizontal, const std::string& vertical, int width,
                                       int height, double scale) {
    DesktopActivity::shared().record("initADGWithScale",
                                     {locationId, adType, horizontal, vertical, static_cast<long long>(width),
                                      static_cast<long long>(height), scale});
    // Only the location id reaches the drawn strip; the type, alignment, size and scale end in the
    // log entry above.
    DesktopActivity::shared().showFooterBanner(locationId);
}
