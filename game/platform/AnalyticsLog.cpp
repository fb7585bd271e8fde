// AnalyticsLog.cpp - appends analytics entries to the data folder's log.
#include "platform/AnalyticsLog.h"

#include <fstream>

#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "platform/PlatformSettings.h"

// Appends time-stamped entries to a text file in the data folder, opening the file anew for each
// entry so that nothing stays open between calls.
std::string AnalyticsLogPath() { return bf::files::dataDir() + "/" + PlatformSettings::kAnalyticsLogFile; }

void AppendAnalyticsLine(const std::string& line) {
    std::string flat;
    // A carriage return is dropped and a line feed becomes a backslash and an n, so a Windows line
    // break leaves a single mark. Tabs pass through and keep separating the fields.
    for (char c : line) {
        if (c == '\n')
            flat += "\\n";
        else if (c != '\r')
            flat += c;
    }
    std::ofstream out(AnalyticsLogPath(), std::ios::app);
    if (!out) {
        bf::logWarn("analytics: cannot append to %s", AnalyticsLogPath().c_str());
        return;
    }
    out << bf::clock::localText(bf::clock::now()) << "\t" << flat << "\n";
}
