// Sharing on the desktop runs the file manager's programs with argument lists: stand-in
// programs on PATH record exactly what they were given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/services/Share.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using vz::platform::Share;

namespace {

class ShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "bin");
        const char* old = std::getenv("PATH");
        // Copied into a string before setenv runs, because the pointer from getenv may not survive
        // a change to the variable. A null pointer can't initialise a std::string, hence the
        // fallback.
        savedPath = old ? old : "";
        // Only the stand-ins (and the shell they are written in) can be found.
        setenv("PATH", ((dir / "bin").string() + ":/bin:/usr/bin").c_str(), 1);
    }
    void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }
    // A program that writes each argument on its own line and exits with `code`.
    void program(const std::string& name, int code) {
        const fs::path p = dir / "bin" / name;
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is made executable and run. Each run truncates the .args file, which therefore
        // holds the last call's arguments.
        std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                         << (dir / name).string() << ".args'\nexit " << code << "\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    // A program that never ran has no file, and the result is then an empty string.
    std::string argsOf(const std::string& name) {
        std::ifstream in(dir / (name + ".args"));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Must stay above dir: members initialise in declaration order and dir copies tmp.path.
    vz::test::TempDir tmp{"share"};
    const fs::path dir = tmp.path;
    std::string savedPath;
};

TEST_F(ShareTest, FileUrlEncodesEverythingAShellOrDbusCouldReadAsSyntax) {
    // Letters, digits, slashes and -_.~ stay as they are; other bytes become % and two upper-case
    // hex digits. Encoding goes byte by byte, so the two bytes c3 a9 give %C3%A9. The comma
    // matters too, since dbus-send splits array items at commas.
    struct Case {
        const char* path;
        const char* url;
    } cases[] = {
        {"/home/a/Vesmira Beat 1.mp3", "file:///home/a/Vesmira%20Beat%201.mp3"},
        {"/t/a'b\"c;d$(rm -rf x),e.mp3", "file:///t/a%27b%22c%3Bd%24%28rm%20-rf%20x%29%2Ce.mp3"},
        {"/t/\xc3\xa9t\xc3\xa9.mp3", "file:///t/%C3%A9t%C3%A9.mp3"},
        {"/plain/name-1_2.~mp3", "file:///plain/name-1_2.~mp3"},
    };
    for (const Case& c : cases) EXPECT_EQ(Share::fileUrl(c.path), c.url) << c.path;
}

TEST_F(ShareTest, AHostileFileNameReachesTheFileManagerIntactAndRunsNothing) {
    program("dbus-send", 0);
    const std::string marker = (dir / "ran").string();
    const std::string name = "Vesmira it's \"my\" beat; $(touch " + marker + ") `touch " + marker + "`.mp3";
    const fs::path file = dir / name;
    std::ofstream(file) << "x";
    ASSERT_TRUE(Share::revealInFileManager(file.string()));
    const std::string args = argsOf("dbus-send");
    EXPECT_NE(args.find("org.freedesktop.FileManager1.ShowItems\n"), std::string::npos) << args;
    EXPECT_NE(args.find("array:string:" + Share::fileUrl(file.string()) + "\n"), std::string::npos) << args;
    EXPECT_FALSE(fs::exists(marker));  // no shell ever read the name
}

TEST_F(ShareTest, WithoutAFileManagerServiceTheFolderIsOpened) {
    program("dbus-send", 1);
    program("xdg-open", 0);
    const fs::path sub = dir / "my tracks";
    fs::create_directories(sub);
    ASSERT_TRUE(Share::revealInFileManager((sub / "a.mp3").string()));
    // An exact match: one argument, naming the folder and not the track in it.
    EXPECT_EQ(argsOf("xdg-open"), Share::fileUrl(sub.string()) + "\n");
}

TEST_F(ShareTest, NothingToOpenWithIsAFailureNotACrash) {
    program("dbus-send", 1);
    program("xdg-open", 3);
    EXPECT_FALSE(Share::revealInFileManager((dir / "a.mp3").string()));
    fs::remove(dir / "bin" / "dbus-send");
    fs::remove(dir / "bin" / "xdg-open");
    EXPECT_FALSE(Share::revealInFileManager((dir / "a.mp3").string()));
}

}  // namespace
