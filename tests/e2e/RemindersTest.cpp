// The running app keeps its reminders in its data folder (the reminders themselves:
// tests/onboarding/NotificationManagerTest.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "onboarding/NotificationManager.h"
#include "support/AppHarness.h"
#include "support/TempDir.h"

using namespace vz;
namespace fs = std::filesystem;

TEST(Reminders, TheRunningAppKeepsThreeLocalisedRemindersInItsDataFolder) {
    test::TempDir dir("reminders");
    {
        test::AppHarness app((dir.path / "data").string(), "http://127.0.0.1:9/remote/");
        ASSERT_TRUE(app.launched);
        ASSERT_TRUE(app.until([&] { return fs::exists(dir.path / "data" / "reminders.json"); }, 120));
        app.frames(2);
    }
    std::ifstream in(dir.path / "data" / "reminders.json");
    std::stringstream ss;
    ss << in.rdbuf();
    const auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
    ASSERT_FALSE(doc.is_discarded());
    ASSERT_EQ(doc["pending"].size(), 3u);
    EXPECT_EQ(doc["pending"][0]["title"], "Your beat is waiting");
    EXPECT_EQ(doc["pending"][0]["body"], "A few loops and a tap on play: that is all it takes.");
    EXPECT_EQ(doc["pending"][2]["repeatEvery"], 7 * NotificationManager::kDay);
}
