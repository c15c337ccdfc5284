// The More page: the usage-statistics switch stops and restarts what is sent, and the credits
// show the content's attributions and the app's own.
#include "ScreensFixture.h"
#include "appcore/AnalyticsManager.h"
#include "onboarding/MoreView.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Label.h"
#include "scenes/MorePage.h"
#include "scenes/SessionDump.h"

namespace vz::test {
namespace {

class MoreTest : public ScreensTest {
protected:
    // The 30 frames let the page change finish before a test looks at it.
    void showMore() {
        tap("MoreTab");
        app->frames(30);
    }
    // Tests compare this count before and after an action, because starting the app may already
    // have sent events.
    static size_t sent() { return Analytics::sent().size(); }
};

TEST_F(MoreTest, TheUsageSwitchStopsEveryEventAndIsKept) {
    showMore();
    ASSERT_TRUE(AnalyticsManager::isEnabled());
    tap("AnalyticsToggle");
    app->frames(2);
    EXPECT_FALSE(AnalyticsManager::isEnabled());
    EXPECT_EQ(scenes::SessionDump::build()["analytics"]["enabled"], false);
    // Taken after the switch went off, so whatever the switch itself sent is already counted.
    const size_t before = sent();
    AnalyticsManager::LogExportUse();
    AnalyticsManager::LogFirstVoiceUse();  // once-only: not marked while off
    EXPECT_EQ(sent(), before);
    EXPECT_FALSE(Prefs::hasKey("vz_evt_first_voice_use"));

    tap("AnalyticsToggle");
    app->frames(2);
    EXPECT_TRUE(AnalyticsManager::isEnabled());
    // Logged twice on purpose: the count may rise by one only. It also shows that the attempt made
    // while off did not use up the single send.
    AnalyticsManager::LogFirstVoiceUse();
    AnalyticsManager::LogFirstVoiceUse();
    ASSERT_EQ(sent(), before + 1);
    EXPECT_EQ(Analytics::sent().back(), "first_voice_use");
    EXPECT_EQ(scenes::SessionDump::build()["analytics"]["sent"].back(), "first_voice_use");

    // Off is stored: a restart sends nothing.
    tap("AnalyticsToggle");
    app->frames(2);
    // The path is copied out first so that the second app opens the same data folder and finds the
    // stored switch.
    const std::string data = (tmp->path / "data").string();
    // The first app is destroyed before the next is built, so the two never share the data folder.
    app.reset();
    // The list outlives the app, so without this the first run's events would fail the check for
    // an empty list.
    Analytics::clearForTests();
    app = std::make_unique<AppHarness>(data, server.url("remote/"), (tmp->path / "catalogue").string());
    ASSERT_TRUE(app->launched);
    // Gives the new app a second of frames in which a start event would show up.
    app->frames(60);
    EXPECT_FALSE(AnalyticsManager::isEnabled());
    EXPECT_TRUE(Analytics::sent().empty());  // not even the start event
}

TEST_F(MoreTest, TheCurtainsTakeThePagesColours) {
    // Pure red and green stand in for another page's colours, so the match below has to come from
    // opening this page.
    App::I->setCurtainsColors({1, 0, 0, 1}, {0, 1, 0, 1});
    showMore();
    auto* more = Node::findByPath("MoreView")->getComponent<MoreView>();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(App::I->topCurtain->color, more->topCurtainColor);
    EXPECT_EQ(App::I->bottomCurtain->color, more->bottomCurtainColor);
}

TEST_F(MoreTest, CreditsShowTheContentsAttributionsThenTheAppsOwn) {
    const fs::path file = tmp->path / "catalogue" / "credits.txt";
    ASSERT_TRUE(fs::exists(file));
    // Called directly with a path, so the text and its order can be checked without the page.
    const std::string text = scenes::MorePage::creditsText(file.string());
    EXPECT_NE(text.find("Frank Wen"), std::string::npos);
    // An earlier position means the content's attributions come before the app's own.
    EXPECT_LT(text.find("Frank Wen"), text.find("SQLite"));
    // With no attributions file, the app's own credits still show.
    const std::string none = scenes::MorePage::creditsText((tmp->path / "none.txt").string());
    EXPECT_NE(none.find("SQLite"), std::string::npos);
    showMore();
    // The page splits the credits into numbered text nodes. The first one has to hold the
    // content's part, which confirms the order on screen as well.
    Node* first = Node::findByPath("MoreView/Credits/Area/Content/Text 0");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->getComponent<Label>()->text.find("Fluid"), std::string::npos);

    // The About card links to the shipped privacy and terms texts.
    tap("PrivacyLink");
    app->frames(30);
    Node* heading = Node::findByPath("LegalTextDialog/Heading");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->getComponent<Label>()->text, "Privacy");
    Node* body = Node::findByPath("LegalTextDialog/Body");
    ASSERT_NE(body, nullptr);
    // Looks for a phrase of the body, since a heading alone would also appear over an empty text.
    EXPECT_NE(body->getComponent<Label>()->text.find("You can switch"), std::string::npos);
}

}  // namespace
}  // namespace vz::test
