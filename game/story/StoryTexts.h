// StoryTexts.h - the rolling texts of the eight story chapters: the opening
// (0), one chapter per territory bought (1-6) and the ending (7). Each text is
// a block of short lines separated by "\n", sized for the story scene's
// 576-point-wide label at size 32 (about 18 full-width characters a line).
#pragma once

// Number of story chapters, opening and ending included.
constexpr int kStoryTextChapterCount = 8;

// The full text of a chapter 0 … 7; nullptr for any other number.
const char* GetStoryChapterText(int chapter);
