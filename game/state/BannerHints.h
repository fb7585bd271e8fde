// BannerHints.h - the short hints about play that the footer banner strip
// shows in turn where the phone shows a banner ad. Each hint is one line of
// advice in the secretary's voice, short enough for two lines of the strip.
#pragma once

// Number of hints the strip rotates through.
constexpr int kBannerHintCount = 8;

extern const char* const kBannerHints[kBannerHintCount];
