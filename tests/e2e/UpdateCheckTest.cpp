// The start-up's update check against a real server on 127.0.0.1: the content-update list
// releases the coming-soon packs only for a version it names (CR LF line ends), the version file
// is stored with the check's time, and a failed version request leaves that time alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "appcore/ContentUpdateStore.h"
#include "appcore/Util.h"
#include "persistence/DBSingleton.h"
#include "platform/net/TestHttpServer.h"
#include "platform/prefs/Prefs.h"
#include "support/AppHarness.h"
#include "support/TempDir.h"

namespace vz::test {
namespace {

using platform::Prefs;

struct Case {
    const char* updateList;
    int versionStatus;  // HTTP status of android.ver
    const char* versionFile;
    bool released;
    bool checked;  // updateCheckAt stored
};

class UpdateCheckTest : public ::testing::TestWithParam<Case> {};

// A version file past the cap on text answers (16 MiB): refused, so no answer at all.
const char* oversizedVersionFile() {
    static const std::string text = "0.1.1" + std::string(17 << 20, ' ');
    return text.c_str();
}

TEST_P(UpdateCheckTest, AtStartUp) {
    const Case c = GetParam();
    TestHttpServer server;
    std::atomic<int> versionRequests{0};
    server.server().Get("/remote/android.update", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(c.updateList, "text/plain");
    });
    server.server().Get("/remote/android.ver", [&](const httplib::Request&, httplib::Response& res) {
        ++versionRequests;
        res.status = c.versionStatus;
        res.set_content(c.versionFile, "text/plain");
    });
    ASSERT_TRUE(server.start());
    TempDir tmp("update_check");
    AppHarness app((tmp.path / "data").string(), server.url("remote/"));
    ASSERT_TRUE(app.launched);
    ASSERT_TRUE(app.until([&] { return versionRequests > 0; }, 1200));
    // The answer is read on a thread: wait for what it stores, or a while for a check that
    // stores nothing (frames alone pass too fast to say the answer came).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(c.checked ? 30 : 2);
    app.until(
        [&] {
            return (c.checked && Prefs::hasKey(Util::LAST_UPDATE_CHECK_AT_KEY)) ||
                   std::chrono::steady_clock::now() > limit;
        },
        1 << 30);
    ASSERT_NE(ContentUpdateStore::I, nullptr);
    EXPECT_EQ(ContentUpdateStore::I->isContentExist(), c.released) << c.updateList;
    EXPECT_EQ(!Prefs::getString(Util::LAST_UPDATE_CHECK_AT_KEY, "").empty(), c.checked);
    if (c.checked) {
        EXPECT_EQ(Prefs::getString(Util::REMOTE_VER_KEY), std::string(c.versionFile).substr(0, 5));
        EXPECT_TRUE(Util::parseStoredDateTime(Prefs::getString(Util::LAST_UPDATE_CHECK_AT_KEY)).has_value());
    } else {
        EXPECT_FALSE(Prefs::hasKey(Util::REMOTE_VER_KEY));
    }
}

// The running version is the build's, 0.1.0. An answer too large to be read stores nothing.
INSTANTIATE_TEST_SUITE_P(Lists, UpdateCheckTest,
                         ::testing::Values(Case{"0.0.9\r\n0.1.0\r\n", 200, "0.1.1\n", true, true},
                                           Case{"0.1.1\r\n0.1.00\r\n0.1\r\n", 200, "0.1.0 \r\n", false, true},
                                           Case{"", 200, "0.1.0", false, true},
                                           Case{"0.1.0", 500, "oops", true, false},
                                           Case{"0.1.0", 200, oversizedVersionFile(), true, false}));

}  // namespace
}  // namespace vz::test
