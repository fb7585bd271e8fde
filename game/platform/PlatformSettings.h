// PlatformSettings.h - build settings of the platform layer: the ad network
// identifiers, the maker's web page (also the review address) and the stand-in
// activity's fixed numbers. Changing one of them means a new build.
#pragma once

namespace PlatformSettings {

// --- i-mobile full-screen ads -------------------------------------------------
constexpr const char* kImobilePublisherId = "31967";
constexpr const char* kImobileMediaId = "235798";
// Spot 1: office/town switch; spot 2: loan offer and PC taps; spot 3: collection.
constexpr const char* kImobileSpotIds[3] = {"602125", "602126", "602127"};
constexpr int kImobileSpotCount = 3;

// --- AdGeneration footer banner -------------------------------------------------
constexpr const char* kAdgLocationOffice = "31075";
constexpr const char* kAdgLocationTown = "31076";
constexpr const char* kAdgAdType = "FREE";
constexpr const char* kAdgHorizontal = "CENTER";
constexpr const char* kAdgVertical = "BOTTOM";
constexpr int kAdgWidth = 361;
constexpr int kAdgHeight = 56;
constexpr float kAdgScale = 1.13f;  // handed to the kit widened to double

// --- the maker ------------------------------------------------------------------
// Linked with every share post and opened by the review request.
constexpr const char* kMakerWebPageUrl = "https://www.example.com/brassfern/";

// --- desktop stand-in activity ----------------------------------------------------
// Length of the stand-in reward video, seconds.
constexpr float kMovieAdSeconds = 5.0f;
// Height of the footer banner strip at the bottom of the screen, points.
constexpr float kFooterBannerHeight = 100.0f;
// How long the footer banner shows one hint before the next, seconds.
constexpr float kBannerHintSeconds = 6.0f;
// File in the data directory that collects analytics events and crash-log lines.
constexpr const char* kAnalyticsLogFile = "analytics.log";

}  // namespace PlatformSettings
