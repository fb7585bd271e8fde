// program.cpp - a program's main(): flags, help, then the session.
#include "engine/automation/program.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "engine/automation/script.h"
#include "engine/automation/session.h"
#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/log.h"

namespace bf {

namespace {

// Exit status of a bad flag or an unreadable script.
constexpr int kUsageErrorStatus = 2;
// Exit status when the backend or the store cannot start.
constexpr int kStartErrorStatus = 1;

// Runs a program flag that does one job instead of the game: the data folder,
// the clock and the log as a session would have them, but no window and no launch.
int RunAlone(Application& app, const std::vector<CommandLineFlag>& flags, const SessionOptions& options) {
    std::string error;
    if (!files::setDataDir(options.dataDir.empty() ? files::defaultDataDir(app.name) : options.dataDir, &error)) {
        std::fprintf(stderr, "%s: %s\n", app.name.c_str(), error.c_str());
        return kStartErrorStatus;
    }
    if (options.haveClock) clock::set(options.clock);
    setLogProgramName(app.name);
    setLogFile(files::dataDir() + "/" + app.name + ".log");
    for (const CommandLineFlag& f : flags) {
        if (f.name == options.runAloneFlag) return f.runAlone();
    }
    return kUsageErrorStatus;
}

}  // namespace

int RunMain(Application& app, int argc, char** argv) {
    SessionOptions options;
    std::string error;
    const char* name = app.name.c_str();
    const std::vector<CommandLineFlag> programFlags = app.commandLineFlags();
    if (!ParseSessionArgs(argc, argv, &options, &error, programFlags)) {
        std::fprintf(stderr, "%s: %s\n\n%s", name, error.c_str(), SessionUsage(app.name, programFlags).c_str());
        return kUsageErrorStatus;
    }
    setLogVerbose(options.verbose);
    if (options.version) {
        std::printf("%s %s\n", name, app.version.empty() ? "(no version)" : app.version.c_str());
        return 0;
    }
    if (options.help || options.helpCommandsMarkdown) {
        // The command table belongs to a session; this one never starts.
        const Session unstarted(app, options);
        const std::string text = options.help
            ? SessionUsage(app.name, programFlags) + "\n" + CommandListText(unstarted.commands())
            : CommandTableMarkdown(unstarted.commands());
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    if (!options.runAloneFlag.empty()) return RunAlone(app, programFlags, options);
    // The script is opened before anything starts: a script that cannot be
    // read (missing, a folder, a device) leaves no data folder or save behind.
    std::ifstream file;
    std::istream* script = nullptr;
    if (options.script == "-") {
        script = &std::cin;
    } else if (!options.script.empty()) {
        if (!OpenScriptFile(options.script, &file, &error)) {
            std::fprintf(stderr, "%s: %s\n", name, error.c_str());
            return kUsageErrorStatus;
        }
        script = &file;
    }
    InstallStopSignalHandlers();
    Session session(app, options);
    if (!session.start(&error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return kStartErrorStatus;
    }
    int status = 0;
    if (script) status = session.runScript(*script, options.script);
    if (status == 0 && !options.headless) status = session.runInteractive();
    session.shutdown();
    return status;
}

}  // namespace bf
