// AdUtils.h - the game's door to ads: the activity's header banner and reward
// videos, and the two outside ad kits (i-mobile full-screen spots, the
// AdGeneration footer banner).
#pragma once

class AdUtils {
public:
    // Called once at launch: test mode off and the three full-screen spots.
    static void registerAdUtils();

    // Header banner of the activity; n 0 office, 1 town. Only once the
    // tutorial is over.
    static void ShowHeaderAd(int n);
    static void HideHeaderAd();

    // Footer banner; n 0 office, not 0 town.
    static void ShowFooterAd(int n);
    static void HideFooterAd();

    // Full-screen ad of spot 1, 2 or 3 (other numbers do nothing).
    static void ShowFullScreenAd(int spot);

    // Reward videos.
    static bool isMovieAdReady();
    // Plays a reward video; `callback` learns whether it was watched to the end.
    static void ShowMovieAd(void (*callback)(bool));

    // Called by the activity when the video is over (see MovieAdFinishJni).
    static void (*_movieAdFinishCallback)(bool);

    // Back to a new process (the app's relaunch): no video's answer awaited,
    // no spot registered with the kits.
    static void ResetProcessState();
};
