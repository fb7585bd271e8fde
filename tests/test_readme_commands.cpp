// The automation commands are written once, in the command table: the
// README's command table and the --help list are printed from it, and a
// README that differs from the table fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/AppDelegate.h"
#include "engine/automation/script.h"
#include "engine/automation/session.h"

using namespace bf;

namespace {

constexpr const char* kBegin = "<!-- commands: begin";
constexpr const char* kEnd = "<!-- commands: end -->";

// The game's full table (engine rows, then the game's), from a session that
// never starts.
std::vector<ScriptCommand> GameCommands() {
    AppDelegate app;
    const Session unstarted(app, SessionOptions{});
    return unstarted.commands();
}

// The lines between the README's two markers.
std::string ReadmeTable() {
    std::ifstream in(std::string(BF_SOURCE_DIR) + "/README.md");
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const size_t begin = text.find(kBegin);
    const size_t end = text.find(kEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin) return "";
    const size_t first = text.find('\n', begin) + 1;
    return text.substr(first, end - first);
}

TEST(CommandTable, ReadmeTableIsTheGeneratedOne) {
    EXPECT_EQ(ReadmeTable(), CommandTableMarkdown(GameCommands()))
        << "README.md's command table is out of date: replace the lines between the markers with the output of "
           "`build-test/brassfern --help-commands-markdown`";
}

TEST(CommandTable, EveryCommandHasOneRowWithUsageSummaryAndHandler) {
    const std::vector<ScriptCommand> commands = GameCommands();
    const std::string help = CommandListText(commands);
    for (size_t i = 0; i < commands.size(); ++i) {
        const ScriptCommand& c = commands[i];
        EXPECT_EQ(c.usage.rfind(c.name, 0), 0u) << c.name << ": the usage starts with the name";
        EXPECT_FALSE(c.summary.empty()) << c.name;
        EXPECT_TRUE(bool(c.run)) << c.name;
        EXPECT_NE(help.find("  " + c.usage + " "), std::string::npos) << c.name << " is missing from --help";
        for (size_t j = i + 1; j < commands.size(); ++j) EXPECT_NE(c.name, commands[j].name) << "two rows";
    }
    // The game's own rows are there too.
    for (const char* name : {"answer", "choose", "post", "movie", "close-ad"})
        EXPECT_NE(help.find(std::string("  ") + name + " "), std::string::npos) << name;
}

}  // namespace
