// The script parser against the command table: every command's accepted forms, its usage message
// for the forms it refuses, and the documentation listing each command.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "scenes/SessionScript.h"
#include "scenes/SessionVerbs.h"
#include "support/BuildDirs.h"

namespace {

using vz::scenes::SessionScript;
using vz::scenes::SessionVerbs;

const std::string kWaitUsage =
    "line 1: expected: wait N frames | wait S seconds | wait until TARGET [S] (N, S plain numbers, up to an "
    "hour)";
const std::string kKeyUsage =
    "line 1: expected: key NAME (Backspace, Delete, Left, Right, Home, End, Return, Keypad Enter, Escape; "
    "Space, L, Home, Escape, Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y)";

// The range is inclusive: 100 notches are in the accepted list, while 0 and 101 are among the
// refused forms.
const std::string kWheelUsage = "line 1: expected: wheel TARGET up|down|left|right [NOTCHES] (1 to 100)";

TEST(SessionScriptParse, AcceptsEveryCommandsForms) {
    const char* good[] = {
        "wait 3 frames",
        "wait 0.5 seconds",
        "wait 216000 frames",
        "wait 3600 seconds",
        "wait until \"PatternsTV\"",
        "wait until \"GenreCell 0/PackInfoCell 1\" 30",
        "wait until cell 0 14 2.5",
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
        "wheel 540,960 down",
        "wheel \"GenreCell 1\" left 3",
        "wheel cell 2 3 up 100",
        "type \"hello world\"",
        "key Return",
        "key Space",
        "key L",
        "key \"Backspace\"",
        "key \"Ctrl+Z\"",
        "key \"Ctrl+Shift+Z\"",
        "key Ctrl+Y",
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
        std::string script;
        std::string error;
    };
    const Case cases[] = {
        {"wait 3", kWaitUsage},
        {"wait x frames", kWaitUsage},
        {"down", "line 1: expected: down TARGET [FINGER]"},
        {"move 1,2 a", "line 1: expected: move TARGET [FINGER]"},
        {"up a", "line 1: expected: up [FINGER]"},
        {"\n\ntap 10", "line 3: expected: tap TARGET"},
        {"tap cell 1", "line 1: expected: tap TARGET"},
        {"hold 1,2", "line 1: expected: hold TARGET SECONDS (up to an hour)"},
        {"drag 1,2 3,4", "line 1: expected: drag TARGET TARGET SECONDS (up to an hour)"},
        {"swipe sideways", "line 1: expected: swipe up|down|left|right"},
        {"wheel 540,960", kWheelUsage},
        {"wheel down", kWheelUsage},
        {"wheel 540,960 sideways", kWheelUsage},
        {"wheel 540,960 up 0", kWheelUsage},
        {"wheel 540,960 up 101", kWheelUsage},
        {"wheel 540,960 up 2 extra", kWheelUsage},
        {"type bare", "line 1: expected: type \"TEXT\""},
        {"key", kKeyUsage},
        {"background now", "line 1: background takes no arguments"},
        {"foreground 1", "line 1: foreground takes no arguments"},
        {"dump here", "line 1: dump takes no arguments"},
        {"snapshot ../escape", "line 1: expected: snapshot NAME (a plain file name)"},
        {"snapshot", "line 1: expected: snapshot NAME (a plain file name)"},
        {"wait 3 frames\nfly away", "line 2: unknown command 'fly'"},
        {"type \"unterminated", "line 1: unterminated quote"},
        // A point is two plain decimals from the canvas's top left.
        {"tap 1e308,1e308", "line 1: expected: tap TARGET"},
        {"tap -5,-5", "line 1: expected: tap TARGET"},
        {"tap +5,5", "line 1: expected: tap TARGET"},
        {"tap 0x10,5", "line 1: expected: tap TARGET"},
        {"tap inf,5", "line 1: expected: tap TARGET"},
        {"tap 5,nan", "line 1: expected: tap TARGET"},
        {"tap 200000,5", "line 1: expected: tap TARGET"},
        {"\ndown 1.5.5,2", "line 2: expected: down TARGET [FINGER]"},
    };
    for (const Case& c : cases) {
        SessionScript s;
        std::string error;
        EXPECT_FALSE(s.parse(c.script, error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

// Numbers a script may not use: out of any int, past an hour, negative, fractional frames,
// hex, exponents; keys the app has no use for; and bytes that are not text, which a message
// names without echoing them.
TEST(SessionScriptParse, HostileFormsAreRefusedNamingTheLine) {
    struct Case {
        std::string script;
        std::string error;
    };
    const std::string hold = "line 1: expected: hold TARGET SECONDS (up to an hour)";
    // 2147483648 is one above the largest 32-bit int and the twenty-digit number exceeds 64 bits
    // as well, so neither may wrap into the allowed range. `nan` needs its own refusal, since
    // comparing it with an upper limit is false. In the last row the unprintable bytes become \x
    // escapes, while the printable "[2J" stays as it is.
    const Case cases[] = {
        {"wait 99999999999999999999 frames", kWaitUsage},
        {"wait 2147483648 frames", kWaitUsage},
        {"wait 216001 frames", kWaitUsage},
        {"wait 1e12 seconds", kWaitUsage},
        {"wait 3601 seconds", kWaitUsage},
        {"wait -5 frames", kWaitUsage},
        {"wait 1.5 frames", kWaitUsage},
        {"wait 0x10 frames", kWaitUsage},
        {"wait nan seconds", kWaitUsage},
        {"wait until", kWaitUsage},
        {"wait until \"PatternsTV\" 1e12", kWaitUsage},
        {"wait until \"PatternsTV\" 2 3", kWaitUsage},
        {"hold 1,2 1e12", hold},
        {"hold 1,2 -1", hold},
        {"hold cell 99999999999999999999 1 1", hold},
        {"down 1,2 99999999999999999999", "line 1: expected: down TARGET [FINGER]"},
        {"up 16", "line 1: expected: up [FINGER]"},
        {"drag 1,2 3,4 0x10", "line 1: expected: drag TARGET TARGET SECONDS (up to an hour)"},
        {"key NoSuchKey", kKeyUsage},
        {std::string("wait 1 frames\n\x01\xff\x1b[2J"), "line 2: unknown command '\\x01\\xff\\x1b[2J'"},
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
    // Stops here on a wrong count, because the checks below index both commands.
    ASSERT_EQ(s.commands().size(), 2u);
    EXPECT_EQ(s.commands()[0].line, 1);
    EXPECT_EQ(s.commands()[1].line, 4);
    EXPECT_EQ(s.commands()[1].verb, "drag");
    // A quoted argument keeps its opening quote and loses the closing one, which tells it apart
    // from a bare word. The `cell` target is stored as three separate arguments.
    const std::vector<std::string> args{"\"A B", "cell", "1", "2", "0.5"};
    EXPECT_EQ(s.commands()[1].args, args);
}

TEST(SessionScriptParse, EveryCommandIsDocumented) {
    std::ifstream in(std::string(VZ_SOURCE_DIR) + "/docs/headless-sessions.md");
    // Without this stop an unreadable file would give an empty text and report each command as
    // missing.
    ASSERT_TRUE(in);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string doc = ss.str();
    for (const auto& [verb, command] : SessionVerbs::all()) {
        // Only the opening backtick is searched for, so a verb followed by its arguments inside
        // the same code span is found too.
        EXPECT_NE(doc.find("`" + verb), std::string::npos)
            << verb << " is missing in docs/headless-sessions.md";
        EXPECT_FALSE(command.usage.empty()) << verb;
    }
}

}  // namespace
