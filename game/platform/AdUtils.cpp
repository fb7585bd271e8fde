// AdUtils.cpp - ads: header banner and reward videos through the activity,
// full-screen spots and the footer banner through the outside kits.
#include "platform/AdUtils.h"

#include "platform/AdKits.h"
#include "platform/DesktopActivity.h"
#include "platform/PlatformSettings.h"
#include "state/SaveData.h"

// Routes the game's ad requests: the header banner and reward videos go to the activity,
// full-screen spots and the footer banner to the ad kits. registerAdUtils has to run before
// ShowFullScreenAd, because the kit shows nothing for an unregistered spot. The only state kept
// here is this callback pointer, which ShowMovieAd sets and ResetProcessState clears.
void (*AdUtils::_movieAdFinishCallback)(bool) = nullptr;

// --- kits at launch ------------------------------------------------------------

void AdUtils::registerAdUtils() {
    DesktopActivity::shared().record("registerAdUtils", {});
    IMobileAdKit::setTestMode(false);
    for (int i = 0; i < PlatformSettings::kImobileSpotCount; ++i) {
        IMobileAdKit::registerSpotFullScreen(PlatformSettings::kImobilePublisherId, PlatformSettings::kImobileMediaId,
                                             PlatformSettings::kImobileSpotIds[i]);
    }
}

// --- header banner (activity) ------------------------------------------------------

void AdUtils::ShowHeaderAd(int n) {
    // The tutorial state is read at each call and a skipped request is not kept, so the caller has
    // to ask again once the tutorial is over. A skipped call also leaves the activity's header
    // state as it was.
    const bool tutorialOver = SaveData::GetInstance()->GetTutorialType() == TUTORIAL_FINISHED;
    DesktopActivity& activity = DesktopActivity::shared();
    if (!tutorialOver) {
        // During the tutorial the banner stays away; the call is still logged.
        activity.record("ShowHeaderAd", {static_cast<long long>(n)}, {{"skipped", "tutorial"}});
        return;
    }
    activity.record("ShowHeaderAd", {static_cast<long long>(n)});
    activity.setHeaderAd(true, n);
}

void AdUtils::HideHeaderAd() {
    DesktopActivity::shared().record("HideHeaderAd", {});
    DesktopActivity::shared().setHeaderAd(false, 0);
}

// --- footer banner and full-screen spots (kits) -----------------------------------

void AdUtils::ShowFooterAd(int n) {
    DesktopActivity::shared().record("ShowFooterAd", {static_cast<long long>(n)});
    // The old banner goes before the new one is set up. One call therefore logs three entries in
    // this order: ShowFooterAd, finishADG, initADGWithScale.
    AdGenerationKit::finishADG();
    const char* location = n != 0 ? PlatformSettings::kAdgLocationTown : PlatformSettings::kAdgLocationOffice;
    AdGenerationKit::initADGWithScale(location, PlatformSettings::kAdgAdType, PlatformSettings::kAdgHorizontal,
                                      PlatformSettings::kAdgVertical, PlatformSettings::kAdgWidth,
                                      PlatformSettings::kAdgHeight, static_cast<double>(PlatformSettings::kAdgScale));
}

void AdUtils::HideFooterAd() {
    DesktopActivity::shared().record("HideFooterAd", {});
    AdGenerationKit::finishADG();
}

void AdUtils::ShowFullScreenAd(int spot) {
    // Spots count from 1 and the id table from 0, so spot 1 reads index 0 and the highest valid
    // spot equals the count. Other numbers return before the table is read and leave no log entry.
    if (spot < 1 || spot > PlatformSettings::kImobileSpotCount) return;
    IMobileAdKit::show(PlatformSettings::kImobileSpotIds[spot - 1]);
}

void AdUtils::ResetProcessState() {
    _movieAdFinishCallback = nullptr;
    IMobileAdKit::reset();
}

// --- reward videos (activity) ---------------------------------------------------------

bool AdUtils::isMovieAdReady() {
    DesktopActivity::shared().record("isMovieAdReady", {});
    return DesktopActivity::shared().isMovieAdReady();
}

void AdUtils::ShowMovieAd(void (*callback)(bool)) {
    // Stored before the video is requested, so the answer finds it however soon it comes. A second
    // call replaces the earlier callback.
    _movieAdFinishCallback = callback;
    DesktopActivity::shared().record("ShowMovieAd", {});
    DesktopActivity::shared().showMovieAd();
}
