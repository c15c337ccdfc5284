#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/AppHarness.h"
#include "support/BuildDirs.h"

namespace {

// The code stays -1 unless the process started and exited normally, so it can match neither 0 nor
// 2.
struct SessionRun {
    int code = -1;
    std::string output;
};

// Runs the real binary headless with a script; stdout+stderr captured.
SessionRun runSession(const vz::test::TempDir& dir, const std::string& script,
                      const std::string& extra = "") {
    const std::string scriptPath = dir.str() + "/session.txt";
    std::ofstream(scriptPath) << script;
    // The redirection comes last so that it applies to the whole command, after whatever options
    // `extra` adds.
    const std::string cmd = std::string(VZ_BINARY_DIR) + "/vesmira --headless --script " + scriptPath +
                            " --data-dir " + dir.str() + "/data --dump " + dir.str() +
                            "/dump.json --snapshots " + dir.str() +
                            "/snaps --content-url http://127.0.0.1:9/remote/ " + extra + " 2>&1";
    SessionRun r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p)) r.output += buf;
    // The output has been read to its end before this wait, so a child with much to print cannot
    // block on a full pipe. pclose gives a wait status, not an exit code, hence the macros on the
    // next line.
    const int st = p ? pclose(p) : -1;
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions off, bad JSON gives a discarded value. A missing file reads as empty text
    // and is discarded too, so callers test is_discarded() for both.
    return nlohmann::json::parse(ss.str(), nullptr, false);
}

}  // namespace

TEST(HeadlessSession, ScriptRunsTheAppAndWritesDumpAndSnapshot) {
    vz::test::TempDir dir("session");
    SessionRun r = runSession(dir, "# first screen\nwait 20 frames\nsnapshot first\nwait 0.5 seconds\n");
    ASSERT_EQ(r.code, 0) << r.output;
    auto dump = readJson(dir.str() + "/dump.json");
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["frame"], 50);
    for (const char* key : {"views", "popups", "busy", "prefs", "log"})
        EXPECT_TRUE(dump.contains(key)) << key;
    // Offline, the tutorial's pack cannot come: its first step stays to come on a later start.
    EXPECT_EQ(dump["prefs"]["TutorialName"], "FirstTutorial");
    EXPECT_EQ(dump["busy"], 0);
    std::ifstream png(dir.str() + "/snaps/first.png", std::ios::binary);
    ASSERT_TRUE(png.good());
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST(HeadlessSession, ScriptErrorsGiveTheLineAndExitCodeTwo) {
    struct Case {
        std::string script;
        std::string expect;
    } cases[] = {
        {"wait 3 frames\nfly away\n", "line 2: unknown command 'fly'"},
        {"wait 3\n", "line 1:"},
        {"\n\ntap 10\n", "line 3:"},
        {"snapshot ../escape\n", "line 1:"},
        {"wait 2 frames\ntap \"NoSuchThing\"\n", "line 2: no active object"},
        {"type \"unterminated\n", "line 1: unterminated quote"},
        {"wait 1e12 seconds\n", "line 1: expected: wait"},
        {"wait 2147483648 frames\n", "line 1: expected: wait"},
        {"key NoSuchKey\n", "line 1: expected: key NAME"},
        {"wait 1 frames\n\x01\xfe\n", "line 2: unknown command '\\x01\\xfe'"},
        {"wait 2 frames\nwait until \"NoSuchThing\" 0.3\n",
         "line 2: no active object \"NoSuchThing\" after 0.3 seconds"},
        {"tap 1e308,1e308\n", "line 1: expected: tap TARGET"},
        {"tap -5,-5\n", "line 1: expected: tap TARGET"},
        {"wait 2 frames\ntap 5000,5000\n", "line 2: point 5000,5000 is off the canvas (1080 x 1920)"},
        {"snapshot a\ab\n", "line 1: expected: snapshot NAME"},
    };
    for (auto& c : cases) {
        vz::test::TempDir dir("badscript");
        SessionRun r = runSession(dir, c.script);
        EXPECT_EQ(r.code, 2) << c.script << r.output;
        EXPECT_NE(r.output.find(c.expect), std::string::npos) << c.script << "\n" << r.output;
        EXPECT_EQ(r.output.find('\x01'), std::string::npos) << "raw bytes echoed";
        // A script that ran and failed leaves the state its failing line met.
        const bool ran = c.script.rfind("wait 2 frames", 0) == 0;
        EXPECT_EQ(readJson(dir.str() + "/dump.json").is_discarded(), !ran) << c.script;
    }
}

// Each option that cannot work is refused before the app starts, naming the option.
TEST(HeadlessSession, OptionsThatCannotWorkAreUsageErrors) {
    struct Case {
        std::string extra;  // appended after the good options, so it wins
        std::string expect;
    } cases[] = {
        {"--data-dir ''", "--data-dir needs a folder"},
        {"--content-url not-a-url", "--content-url not-a-url is not an http"},
        {"--content-url ftp://127.0.0.1/remote/", "--content-url ftp://127.0.0.1/remote/ is not"},
        {"--content-url http:///remote/", "is not an http"},
        {"--script DIR", "--script DIR is a folder"},
        {"--dump DIR", "--dump DIR cannot be written"},
        {"--dump DIR/missing/dump.json", "--dump DIR/missing/dump.json cannot be written"},
    };
    for (auto& c : cases) {
        vz::test::TempDir dir("badoption");
        std::string extra = c.extra, expect = c.expect;
        for (std::string* s : {&extra, &expect})
            for (size_t at; (at = s->find("DIR")) != std::string::npos;) s->replace(at, 3, dir.str());
        SessionRun r = runSession(dir, "wait 2 frames\n", extra);
        EXPECT_EQ(r.code, 2) << c.extra << "\n" << r.output;
        EXPECT_NE(r.output.find(expect), std::string::npos) << c.extra << "\n" << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir.str() + "/data")) << "the app started: " << c.extra;
    }
    // A dump that can be written leaves no empty file behind when the session refuses its script.
    vz::test::TempDir dir("gooddump");
    SessionRun r = runSession(dir, "fly away\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.str() + "/dump.json"));
}

TEST(HeadlessSession, WaitUntilEndsOnceTheTargetIsThere) {
    const char* content = std::getenv("VZ_CONTENT_SMALL");
    if (!content || !*content) GTEST_SKIP() << "VZ_CONTENT_SMALL is not set";
    vz::test::TempDir dir("until");
    // Offline, the first start's tutorial pack cannot come: its "No connection" lies over the
    // cards until it is tapped away.
    SessionRun r = runSession(dir,
                              "wait until \"NoInternetDialog/OkButton\" 60\n"
                              "tap \"NoInternetDialog/OkButton\"\n"
                              "wait until \"GenreCell 0/PackInfoCell 0\" 60\ndump\n",
                              std::string("--packs ") + content + "/app");
    ASSERT_EQ(r.code, 0) << r.output;
    auto dump = readJson(dir.str() + "/dump.json");
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_LT(dump["frame"].get<int>(), 60 * 60);  // it did not sit out its limit
}

TEST(HeadlessSession, HelpAndVersion) {
    for (const char* arg : {"--help", "--version"}) {
        const std::string cmd = std::string(VZ_BINARY_DIR) + "/vesmira " + arg;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[256] = {};
        // Only the first line of output is read, so the usage word or the version name has to be
        // on it.
        ASSERT_TRUE(p && fgets(buf, sizeof buf, p));
        EXPECT_EQ(WEXITSTATUS(pclose(p)), 0);
        EXPECT_NE(std::string(buf).find(std::string(arg) == "--help" ? "Usage" : VZ_VERSION_NAME),
                  std::string::npos);
    }
}
