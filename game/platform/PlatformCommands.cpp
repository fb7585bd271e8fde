// PlatformCommands.cpp - the automation rows of the stand-in activity. The
// error messages are part of the automation contract.
#include "platform/PlatformCommands.h"

#include <string>

#include "platform/DesktopActivity.h"
#include "platform/ShareUtils.h"

using bf::CommandLineFlag;
using bf::ScriptCommand;
using bf::ScriptLine;

namespace {

// The one argument of a line, or "" when it has none or more than one.
std::string OnlyArgument(const ScriptLine& line) { return line.words.size() == 2 ? line.words[1] : ""; }

// Checks only the word. Whether an alert is open to take the answer is decided by answerAlert,
// which writes its own message to the same `error`.
bool Answer(const ScriptLine& line, std::string* error) {
    const std::string arg = OnlyArgument(line);
    if (arg != "ok" && arg != "cancel") {
        *error = "answer wants ok|cancel";
        return false;
    }
    return DesktopActivity::shared().answerAlert(arg == "ok", error);
}

bool Choose(const ScriptLine& line, std::string* error) {
    const std::string arg = OnlyArgument(line);
    // Starts at -1 because 0 already means cancel. A missing, surplus or unknown word leaves it
    // there and ends in the usage message, while "cancel" goes on to chooseService as 0.
    int service = -1;
    if (arg == "twitter")
        service = ShareUtils::kServiceTwitter;
    else if (arg == "facebook")
        service = ShareUtils::kServiceFacebook;
    else if (arg == "line")
        service = ShareUtils::kServiceLine;
    else if (arg == "cancel")
        service = 0;
    if (service < 0) {
        *error = "choose wants twitter|facebook|line|cancel";
        return false;
    }
    return DesktopActivity::shared().chooseService(service, error);
}

bool Post(const ScriptLine& line, std::string* error) {
    // The command's own name counts as a word, so two words mean exactly one argument.
    if (line.words.size() != 2) {
        *error = "post wants success|fail|cancel";
        return false;
    }
    // The word is passed on as typed: unlike the other handlers, this one leaves it to answerPost
    // to judge whether the result is known.
    return DesktopActivity::shared().answerPost(line.words[1], error);
}

// Two kinds of argument share this command. "ready" and "unready" only set the flag that
// showMovieAd reads at the next request, so they succeed with no video open and don't stop one
// that is playing. "watched" and "closed" end the playing video, and finishMovie fails without
// one.
bool Movie(const ScriptLine& line, std::string* error) {
    const std::string arg = OnlyArgument(line);
    DesktopActivity& activity = DesktopActivity::shared();
    if (arg == "ready" || arg == "unready") {
        activity.setMovieAdReady(arg == "ready");
        return true;
    }
    if (arg == "watched" || arg == "closed") return activity.finishMovie(arg == "watched", error);
    *error = "movie wants ready|unready|watched|closed";
    return false;
}

bool CloseAd(const ScriptLine& line, std::string* error) {
    // One word is the bare command; a surplus argument is refused instead of ignored.
    if (line.words.size() != 1) {
        *error = "close-ad takes no argument";
        return false;
    }
    return DesktopActivity::shared().closeFullScreenAd(error);
}

// Sets the switch for later ad points; a card already on screen is left to close-ad.
bool AdCards(const ScriptLine& line, std::string* error) {
    const std::string arg = OnlyArgument(line);
    if (arg != "on" && arg != "off") {
        *error = "ad-cards wants on|off";
        return false;
    }
    DesktopActivity::shared().setAdCardsShown(arg == "on");
    return true;
}

}  // namespace

// Each row holds the command word, its usage, its help text and the handler. A handler returns
// false after filling `error`, and the usage here should stay in step with the words its handler
// accepts.
std::vector<ScriptCommand> PlatformScriptCommands() {
    return {
        {"answer", "answer ok|cancel", "press OK or cancel on the newest alert or quit confirmation", Answer},
        {"choose", "choose twitter|facebook|line|cancel", "pick a service in the open service chooser", Choose},
        {"post", "post success|fail|cancel", "end the open post dialog as the service would", Post},
        {"movie", "movie ready|unready|watched|closed",
         "make the reward video available or not, or end the playing one watched or closed early", Movie},
        {"close-ad", "close-ad", "close the full-screen ad", CloseAd},
        {"ad-cards", "ad-cards on|off",
         "show a stand-in card at every full-screen ad point (on), or nothing as without fill (off)", AdCards},
    };
}

// The flag uses the same setter as "ad-cards on", so a script can still switch the cards off
// later. The handler ignores both its parameters and can't fail.
std::vector<CommandLineFlag> PlatformCommandLineFlags() {
    return {
        {"--ad-cards", "", "show a stand-in card at every full-screen ad point (closed with its button or close-ad)",
         [](const std::string&, std::string*) {
             DesktopActivity::shared().setAdCardsShown(true);
             return true;
         },
         nullptr},
    };
}
