// BannerHints.h - the short hints about play that the footer banner strip
// shows in turn where the phone shows a banner ad. Each hint is a piece of
// advice in the secretary's voice, two lines at most (one line break).
#pragma once

// Number of hints the strip rotates through.
constexpr int kBannerHintCount = 8;

extern const char* const kBannerHints[kBannerHintCount];
