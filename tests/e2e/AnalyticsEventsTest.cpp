// Usage events from the editor as a user makes them: a pack's use event at every opening, the
// first drag's once-only events at the first drop and never again in the installation.
#include <algorithm>

#include "ScreensFixture.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Analytics.h"

namespace {

using namespace vz;
using namespace vz::platform;
using orlenti::Vesmira::comp::TrackList::TrackList;
using vz::test::ScreensTest;

long countSince(size_t from, const std::string& name) {
    const auto& s = Analytics::sent();
    return std::count(s.begin() + static_cast<long>(std::min(from, s.size())), s.end(), name);
}

TEST_F(ScreensTest, APacksUseIsSentAtEveryOpeningAndTheFirstDropsEventsOnce) {
    const size_t from = Analytics::sent().size();
    ASSERT_TRUE(openPack(0));
    so::PackInfo* info = editor().packChoice().currentPackInfo();
    ASSERT_NE(info, nullptr);
    const std::string use = (info->assetName.empty() ? info->packName : info->assetName) + "_use";
    ASSERT_TRUE(app->until([] { return TrackList::I && TrackList::I->startupDone(); }));
    ASSERT_TRUE(backToCatalogue());
    ASSERT_TRUE(openPack(0));
    EXPECT_EQ(countSince(from, use), 2);

    ASSERT_TRUE(app->until([] { return TrackList::I->startupDone() && !editor().cp->isRestoring(); }));
    const bool markedBefore = Prefs::hasKey("vz_evt_first_move_pattern");
    const bool triedBefore = Prefs::hasKey("vz_evt_first_trymove_pattern");
    dragToCell("PatternsTV/Cell 0", 2, 13);
    dragToCell("PatternsTV/Cell 0", 20, 12);
    ASSERT_GE(tilesOnGrid(), 1);
    EXPECT_TRUE(Prefs::hasKey("vz_evt_first_trymove_pattern"));
    EXPECT_TRUE(Prefs::hasKey("vz_evt_first_move_pattern"));
    // Once per installation: at most once here, and not at all when an earlier run sent it.
    EXPECT_EQ(countSince(from, "first_move_pattern"), markedBefore ? 0 : 1);
    EXPECT_EQ(countSince(from, "first_trymove_pattern"), triedBefore ? 0 : 1);
}

}  // namespace
