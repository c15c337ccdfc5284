// Around the editor: the terms dialog where consent is required, once; the rating request after
// real use, once per app version, with the desktop's stand-in prompt.
#include "ScreensFixture.h"
#include "appcore/Constants.h"
#include "appcore/Util.h"
#include "onboarding/AcceptPrivacyTOSDialog.h"
#include "onboarding/Tutorial.h"
#include "platform/services/Analytics.h"
#include "platform/services/Consent.h"
#include "platform/services/Screen.h"
#include "platform/services/SocialSdk.h"
#include "platform/ui/Label.h"

namespace vz::test {
namespace {

using orlenti::Vesmira::Constants;

// A popup that is not registered counts as not shown, so callers can poll this while the app is
// still starting.
bool shown(const char* popup) {
    UIPopup* p = PopupManager::get(popup);
    return p && p->isVisible();
}

// The consent switch is static and outlives a test, so it is set before the base starts the app
// and cleared after the base has torn it down. Left on, it would carry over into later tests in
// the same process.
class TermsTest : public ScreensTest {
protected:
    void SetUp() override {
        Consent::setRulesApply(true);  // a region where consent applies
        ScreensTest::SetUp();
    }
    void TearDown() override {
        ScreensTest::TearDown();
        Consent::setRulesApply(false);
    }
    // Leaves the first start unpassed, so the tutorial and the terms dialog appear as they would
    // for a new user.
    bool passesFirstStart() const override { return false; }
};

TEST_F(TermsTest, ShownOnTheFirstStartBesideTheTutorialAndNeverAgainOnceAccepted) {
    ASSERT_TRUE(app->until([] { return shown(AcceptPrivacyTOSDialog::kClassName); }, 600));
    EXPECT_TRUE(App::I->tutorial->isOpeningFirstPack());  // the tutorial's first start runs too
    // The shipped texts open over it.
    tap("AcceptPrivacyTOSDialog/TermsButton");
    app->frames(30);
    ASSERT_TRUE(shown("LegalTextDialog"));
    Node* heading = Node::findByPath("LegalTextDialog/Heading");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->getComponent<Label>()->text, "Terms of use");
    tap("LegalTextDialog/CloseButton");
    app->frames(30);
    // Opening and closing the text is not acceptance: the key is written only after the Accept
    // button.
    EXPECT_FALSE(Prefs::hasKey(Constants::TOS_ACCEPTED_KEY));
    // The tutorial pack opens under the busy overlay; its dialog then waits under the terms.
    ASSERT_TRUE(app->until([] { return shown("FirstTutorialDialog") && !BusyLocker::isBusy(); }, 3000));
    app->frames(20);
    EXPECT_TRUE(shown(AcceptPrivacyTOSDialog::kClassName));
    tap("AcceptPrivacyTOSDialog/AcceptButton");
    app->frames(30);
    EXPECT_FALSE(shown(AcceptPrivacyTOSDialog::kClassName));
    EXPECT_EQ(Prefs::getInt(Constants::TOS_ACCEPTED_KEY), 1);
    // Accepting closes the terms alone; the tutorial's dialog underneath stays open.
    EXPECT_TRUE(shown("FirstTutorialDialog"));

    const std::string data = (tmp->path / "data").string();
    // The old app is destroyed first. In a plain assignment the new one would be built while the
    // old one still existed, and both would work on the same data directory.
    app.reset();
    app = std::make_unique<AppHarness>(data, server.url("remote/"), (tmp->path / "catalogue").string());
    ASSERT_TRUE(app->launched);
    // Gives the dialog time to appear, so that its absence means something.
    app->frames(120);
    EXPECT_FALSE(shown(AcceptPrivacyTOSDialog::kClassName));
}

// The counterpart to the case above: rules are off, so nothing is asked and no acceptance is
// recorded on the user's behalf.
TEST_F(ScreensTest, WithoutConsentRulesTheTermsAreNotShownAndNotStored) {
    app->frames(30);
    EXPECT_FALSE(shown(AcceptPrivacyTOSDialog::kClassName));
    EXPECT_FALSE(Prefs::hasKey(Constants::TOS_ACCEPTED_KEY));
}

TEST_F(ScreensTest, LeavingAPackAfterRealUseAsksForARatingOncePerVersion) {
    ASSERT_TRUE(openPack(1));
    const int before = Screen::reviewRequests();
    // Fewer than ten patterns at a rebuild during the visit: no request.
    editor().grid()->transport.maxPatternsCountInCompositionAtThisPackVisit = 9;
    ASSERT_TRUE(backToCatalogue());
    EXPECT_EQ(Screen::reviewRequests(), before);

    ASSERT_TRUE(openPack(1));
    editor().grid()->transport.maxPatternsCountInCompositionAtThisPackVisit = 12;
    const size_t sentBefore = Analytics::sent().size();
    ASSERT_TRUE(backToCatalogue());
    app->frames(30);
    EXPECT_EQ(Screen::reviewRequests(), before + 1);
    EXPECT_TRUE(shown("RateAppDialog"));
    ASSERT_GT(Analytics::sent().size(), sentBefore);
    EXPECT_EQ(Analytics::sent().back(), "rate_app");
    EXPECT_EQ(Prefs::getString(Constants::RATE_KEY), VZ_VERSION_NAME);
    tap("RateAppDialog/LaterButton");
    app->frames(30);
    EXPECT_FALSE(shown("RateAppDialog"));

    // Again in the same version: nothing.
    ASSERT_TRUE(openPack(1));
    editor().grid()->transport.maxPatternsCountInCompositionAtThisPackVisit = 15;
    ASSERT_TRUE(backToCatalogue());
    app->frames(30);
    EXPECT_EQ(Screen::reviewRequests(), before + 1);
    EXPECT_FALSE(shown("RateAppDialog"));
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

TEST_F(ScreensTest, ANewerVersionIsProposedOnTheCatalogueAtMostDailyAndTheStoreOpens) {
    // Written straight to the preferences in place of a fetched version; it has to be there before
    // the return to the catalogue, where the proposal is made.
    Prefs::setString(Util::REMOTE_VER_KEY, "9.9.9");  // what the server's version file said
    ASSERT_TRUE(openPack(1));
    ASSERT_TRUE(backToCatalogue());
    app->frames(30);
    EXPECT_TRUE(shown("UpdateProposalDialog"));
    EXPECT_EQ(Prefs::getInt(Util::UPDATE_PROPOSALS_COUNT_KEY), 1);
    // Marks the log's current end, so that only lines written by the tap are searched.
    const size_t from = Log::lineCount();
    tap("UpdateProposalDialog/UpdateButton");
    app->frames(30);
    EXPECT_FALSE(shown("UpdateProposalDialog"));
    const auto lines = Log::linesSince(from);
    // The opened address is checked through the log, by an exact match of the whole line.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "I: open " + App::I->getStoreURL()), lines.end());

    // Not again the same day; again a day later.
    ASSERT_TRUE(openPack(1));
    ASSERT_TRUE(backToCatalogue());
    app->frames(30);
    EXPECT_FALSE(shown("UpdateProposalDialog"));
    // Moves the clock on by 86400 s, which is 24 hours, so the daily limit has run out without
    // waiting.
    Util::setClockOffsetForTests(86400);
    ASSERT_TRUE(openPack(1));
    ASSERT_TRUE(backToCatalogue());
    app->frames(30);
    // The offset is global, so it is put back as soon as the proposal has been triggered, before
    // the checks.
    Util::setClockOffsetForTests(0);
    EXPECT_TRUE(shown("UpdateProposalDialog"));
    // The count stands at 2 after three returns, because the suppressed one in the middle did not
    // add to it.
    EXPECT_EQ(Prefs::getInt(Util::UPDATE_PROPOSALS_COUNT_KEY), 2);
    tap("UpdateProposalDialog/LaterButton");
    app->frames(30);
    EXPECT_FALSE(shown("UpdateProposalDialog"));
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

TEST_F(ScreensTest, EachStartReportsAnActivationAndTheSocialScreensStopTheClock) {
    // Earlier tests in the process may have added activations, so at least one is required and the
    // exact check later is relative.
    const int atStart = SocialSdk::activations();
    EXPECT_GE(atStart, 1);
    EXPECT_TRUE(SocialSdk::isInitialized());
    // Losing visibility must stop game time at scale 0, and regaining it must restore exactly 1.
    SocialSdk::notifyVisibility(false);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    SocialSdk::notifyVisibility(true);
    EXPECT_EQ(Time::timeScale(), 1.0f);

    const std::string data = (tmp->path / "data").string();
    // Ends the first app before the second starts, while the SDK's static state lives on in the
    // process. The restart therefore adds exactly one activation.
    app.reset();
    app = std::make_unique<AppHarness>(data, server.url("remote/"), (tmp->path / "catalogue").string());
    ASSERT_TRUE(app->launched);
    app->frames(10);
    EXPECT_EQ(SocialSdk::activations(), atStart + 1);  // already up: an activation only
}

}  // namespace
}  // namespace vz::test
