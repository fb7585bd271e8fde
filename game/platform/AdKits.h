// AdKits.h - stand-ins for the two outside ad kits. Each call is recorded with
// its arguments; the i-mobile kit shows a full-screen card that the player
// closes, the AdGeneration kit a neutral footer strip.
#pragma once

#include <string>

// i-mobile full-screen (interstitial) spots.
class IMobileAdKit {
public:
    static void setTestMode(bool testMode);
    static void registerSpotFullScreen(const std::string& publisherId, const std::string& mediaId,
                                       const std::string& spotId);
    // Shows the full-screen ad of a registered spot.
    static void show(const std::string& spotId);
    static bool isRegistered(const std::string& spotId);
    // Forgets the registrations (tests, relaunch).
    static void reset();
};

// AdGeneration footer banner.
class AdGenerationKit {
public:
    // Removes the current banner.
    static void finishADG();
    // Shows a banner of a location, placed and sized as given.
    static void initADGWithScale(const std::string& locationId, const std::string& adType,
                                 const std::string& horizontal, const std::string& vertical, int width, int height,
                                 double scale);
};
