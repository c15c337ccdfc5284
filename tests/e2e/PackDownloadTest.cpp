// Downloading a pack end to end, against the real content server: the download dialog's Cancel
// stops the transfer, keeps what the cache already verified and returns to the catalogue.
#include "ScreensFixture.h"
#include "appcore/UI.h"
#include "packs/DownloadPackDialog.h"
#include "packs/PackFailedDialog.h"
#include "shell/BusyViewLocker.h"

namespace {

using namespace vz;
using namespace vz::platform;
using vz::test::ScreensTest;

bool popupShown(const char* name) {
    auto p = PopupManager::visiblePopups();
    return std::find(p.begin(), p.end(), name) != p.end();
}

TEST_F(ScreensTest, CancellingADownloadReturnsToTheCatalogueAndKeepsWhatArrived) {
    // The second bass loop is held back, so the download is in flight until the test says.
    const std::string held = "/loops/bass_2.ogg";
    hold(held);
    auto* dialog = vz::UI::getDialog<DownloadPackDialog>();
    ASSERT_NE(dialog, nullptr);
    int card = -1;
    for (int j = 0; j < 2 && card < 0; ++j) {
        tap("GenreCell 0/PackInfoCell " + std::to_string(j));
        ASSERT_TRUE(app->until(
            [&] {
                return dialog->isShown() ||
                       (!editor().packChoice().isChoosingPack() && !BusyLocker::isBusy());
            },
            3000));
        if (dialog->isShown())
            card = j;
        else
            ASSERT_TRUE(backToCatalogue());  // already downloaded: try the next pack
    }
    ASSERT_GE(card, 0) << "no pack left to download";
    so::PackInfo* info = editor().packChoice().currentPackInfo();
    ASSERT_NE(info, nullptr);
    const std::string firstLoop = "/remote/packs/" + info->packName + "/loops/bass_1.ogg";
    ASSERT_TRUE(app->until([&] { return requests(firstLoop) > 0; }, 600));
    app->frames(5);
    EXPECT_FALSE(BusyLocker::isBusy() && !dialog->isShown());

    tap("DownloadPackDialog/CancelButton");
    ASSERT_TRUE(app->until(
        [] {
            return editor().packChoice().isChoosingPack() && !BusyLocker::isBusy() &&
                   !editor().packChoice().packSelectorViewIsBusy();
        },
        600));
    app->frames(10);
    EXPECT_FALSE(dialog->isShown());
    EXPECT_TRUE(visible("PackSelector"));
    EXPECT_FALSE(popupShown("NoInternetDialog"));  // the user stopped it: nothing to tell
    EXPECT_FALSE(popupShown(PackFailedDialog::kClassName));
    EXPECT_EQ(info->pack, nullptr);

    // Opened again with the server letting everything through, the pack opens and what had
    // arrived before the cancel is not fetched again.
    hold("");
    const int firstLoopRequests = requests(firstLoop);
    tap("GenreCell 0/PackInfoCell " + std::to_string(card));
    ASSERT_TRUE(
        app->until([] { return !editor().packChoice().isChoosingPack() && !BusyLocker::isBusy(); }, 3000));
    EXPECT_NE(info->pack, nullptr);
    EXPECT_EQ(requests(firstLoop), firstLoopRequests);
}

}  // namespace

// Opening a pack that must be downloaded: the screen is held at once, but the busy spinner is
// drawn only once the wait outlasts its grace period, and never in a frame with the download
// dialog, which replaces it.
TEST_F(ScreensTest, TheBusySpinnerWaitsItsGracePeriodAndNeverSharesAFrameWithTheDownloadDialog) {
    auto* dialog = vz::UI::getDialog<DownloadPackDialog>();
    UIPopup* busyView = PopupManager::get("BusyViewLocker", "General");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(busyView, nullptr);
    auto* busy = busyView->node().getComponent<comp::BusyViewLocker>();
    ASSERT_NE(busy, nullptr);
    int card = -1;
    for (int j = 0; j < 3 && card < 0; ++j)
        if (Node* n = Node::findByPath("GenreCell 0/PackInfoCell " + std::to_string(j)))
            if (auto* w = n->getComponentInChildren<orlenti::Vesmira::comp::PackInfoWidget>();
                w && w->packName() == "sunny_pop")
                card = j;
    ASSERT_GE(card, 0);
    hold("sunny_pop/manifest.json");  // its size lookup waits: a long wait before the dialog
    tap("GenreCell 0/PackInfoCell " + std::to_string(card));
    ASSERT_TRUE(BusyLocker::isBusy());
    const int grace = static_cast<int>(busy->revealDelay * 60);
    int frames = 0, spinnerFrames = 0;
    for (; frames < 90; ++frames) {
        if (busy->spinnerDrawn()) {
            ++spinnerFrames;
            EXPECT_GE(frames + 3, grace) << "spinner drawn in the grace period";
        }
        ASSERT_FALSE(dialog->isShown());
        app->frames(1);
    }
    EXPECT_GT(spinnerFrames, 30);
    hold("");
    bool dialogSeen = false;
    for (int k = 0; k < 600 && !(dialogSeen && !dialog->uiPopup->isAnimating()); ++k) {
        dialogSeen = dialogSeen || dialog->isShown();
        EXPECT_FALSE(busy->spinnerDrawn() && dialog->isShown()) << "frame " << k;
        app->frames(1);
    }
    EXPECT_TRUE(dialogSeen);
    EXPECT_FALSE(busy->spinnerDrawn());
}
