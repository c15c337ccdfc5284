// The script parser against the command table: every command's accepted forms, its usage message
// for the forms it refuses, and the documentation listing each command.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "scenes/SessionScript.h"
#include "scenes/SessionVerbs.h"

namespace {

using vz::scenes::SessionScript;
using vz::scenes::SessionVerbs;

TEST(SessionScriptParse, AcceptsEveryCommandsForms) {
    const char* good[] = {
        "wait 3 frames",
        "wait 0.5 seconds",
        "down 540,960",
        "down \"GenreCell 0/PackInfoCell 1\" 2",
        "move cell 3 4 1",
        "up",
        "up 2",
        "tap \"PlayPauseButton\"",
        "tap cell 0 14",
        "hold 10,20 0.7",
        "drag \"PatternsTV/Cell 0\" cell 2 13 0.5",
        "swipe left",
        "type \"hello world\"",
        "key Return",
        "key \"Backspace\"",
        "background",
        "foreground",
        "snapshot editor",
        "snapshot \"after drop\"",
        "dump",
        "  # a comment line",
        "tap 1,2   # trailing comment",
    };
    for (const char* line : good) {
        SessionScript s;
        std::string error;
        EXPECT_TRUE(s.parse(line, error)) << line << ": " << error;
    }
}

TEST(SessionScriptParse, RefusedFormsNameTheLineAndTheUsage) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"wait 3", "line 1: expected: wait N frames | wait S seconds"},
        {"wait x frames", "line 1: expected: wait N frames | wait S seconds"},
        {"down", "line 1: expected: down TARGET [FINGER]"},
        {"move 1,2 a", "line 1: expected: move TARGET [FINGER]"},
        {"up a", "line 1: expected: up [FINGER]"},
        {"\n\ntap 10", "line 3: expected: tap TARGET"},
        {"tap cell 1", "line 1: expected: tap TARGET"},
        {"hold 1,2", "line 1: expected: hold TARGET SECONDS"},
        {"drag 1,2 3,4", "line 1: expected: drag TARGET TARGET SECONDS"},
        {"swipe sideways", "line 1: expected: swipe up|down|left|right"},
        {"type bare", "line 1: expected: type \"TEXT\""},
        {"key", "line 1: expected: key NAME"},
        {"background now", "line 1: background takes no arguments"},
        {"foreground 1", "line 1: foreground takes no arguments"},
        {"dump here", "line 1: dump takes no arguments"},
        {"snapshot ../escape", "line 1: expected: snapshot NAME (a plain file name)"},
        {"snapshot", "line 1: expected: snapshot NAME (a plain file name)"},
        {"wait 3 frames\nfly away", "line 2: unknown command 'fly'"},
        {"type \"unterminated", "line 1: unterminated quote"},
    };
    for (const Case& c : cases) {
        SessionScript s;
        std::string error;
        EXPECT_FALSE(s.parse(c.script, error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

TEST(SessionScriptParse, KeepsCommandsWithTheirLinesAndArguments) {
    SessionScript s;
    std::string error;
    ASSERT_TRUE(s.parse("wait 2 frames\r\n\n# note\ndrag \"A B\" cell 1 2 0.5\n", error)) << error;
    ASSERT_EQ(s.commands().size(), 2u);
    EXPECT_EQ(s.commands()[0].line, 1);
    EXPECT_EQ(s.commands()[1].line, 4);
    EXPECT_EQ(s.commands()[1].verb, "drag");
    const std::vector<std::string> args{"\"A B", "cell", "1", "2", "0.5"};
    EXPECT_EQ(s.commands()[1].args, args);
}

TEST(SessionScriptParse, EveryCommandIsDocumented) {
    std::ifstream in(std::string(VZ_SOURCE_DIR) + "/docs/headless-sessions.md");
    ASSERT_TRUE(in);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string doc = ss.str();
    for (const auto& [verb, command] : SessionVerbs::all()) {
        EXPECT_NE(doc.find("`" + verb), std::string::npos)
            << verb << " is missing in docs/headless-sessions.md";
        EXPECT_FALSE(command.usage.empty()) << verb;
    }
}

}  // namespace
