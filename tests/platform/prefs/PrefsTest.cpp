/*
 * Saves preferences to a temporary file, opens it again and checks what comes back, for good and
 * for damaged contents. Prefs is a single static store, so calling open() again on the same path
 * stands in for a restart of the app. Each test gets a directory of its own from the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "support/TempDir.h"

using namespace vz::platform;
namespace fs = std::filesystem;

namespace {
// dir has to stay declared before file, whose initializer calls dir.file().
struct PrefsFixture : ::testing::Test {
    vz::test::TempDir dir{"prefs"};
    std::string file = dir.file("prefs.json");
};
}  // namespace

TEST_F(PrefsFixture, ValuesSurviveReopenWithTheirTypes) {
    Prefs::open(file);
    EXPECT_FALSE(Prefs::hasKey("WDWS"));
    Prefs::setInt("WDWS", 1);
    Prefs::setFloat("f", 2.5f);
    Prefs::setString("LAST_PACK", "pack \"one\"/ü");
    ASSERT_TRUE(Prefs::save());
    Prefs::open(file);
    EXPECT_EQ(Prefs::getInt("WDWS"), 1);
    EXPECT_FLOAT_EQ(Prefs::getFloat("f"), 2.5f);
    EXPECT_EQ(Prefs::getString("LAST_PACK"), "pack \"one\"/ü");
    EXPECT_EQ(Prefs::getInt("LAST_PACK", 7), 7);  // wrong type reads as the fallback
    Prefs::deleteKey("WDWS");
    Prefs::save();
    Prefs::open(file);
    EXPECT_FALSE(Prefs::hasKey("WDWS"));
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST_F(PrefsFixture, CorruptFileIsLoggedAndReadAsEmpty) {
    // JSON cut off midway, bytes that are not JSON, and valid JSON with an array at the top
    // instead of an object.
    for (const char* junk : {"{\"WDWS\": {\"t\":\"i\",", "\x01\x02garbage", "[1,2,3]"}) {
        std::ofstream(file, std::ios::binary) << junk;
        // Taken before open(), so an error logged in an earlier pass cannot satisfy this one.
        const size_t before = Log::lineCount();
        Prefs::open(file);
        EXPECT_TRUE(Prefs::all().empty()) << junk;
        bool logged = false;
        for (auto& l : Log::linesSince(before)) logged |= l.rfind("E: ", 0) == 0;
        EXPECT_TRUE(logged) << junk;
        // And it can be written over cleanly.
        Prefs::setInt("k", 3);
        ASSERT_TRUE(Prefs::save());
        Prefs::open(file);
        EXPECT_EQ(Prefs::getInt("k"), 3);
    }
}
