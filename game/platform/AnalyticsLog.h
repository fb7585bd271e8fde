// AnalyticsLog.h - the desktop's stand-in for the analytics service: one
// line per event or crash-log text, "YYYY-MM-DD HH:MM:SS<TAB>text", appended
// to a file in the data folder. A line break inside a text is written as
// "\n", so every entry stays one line.
#pragma once

#include <string>

// Where the log lives (in the data folder).
std::string AnalyticsLogPath();
// Appends one entry stamped with the wall clock; a file that cannot be
// opened is reported in the engine log and nothing else happens.
void AppendAnalyticsLine(const std::string& line);
