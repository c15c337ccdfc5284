// What a newcomer does, end to end on the real app and content server: the first start's
// tutorial, a beat laid down with fingers, the export, the share proposal to My tracks with the
// new track highlighted, play, rename, reveal for sharing and delete.
#include "appcore/UI.h"
#include "e2e/export/ExportScreensTest.h"
#include "export/TrackListExporterMB.h"
#include "export/TrackNameInputDialog.h"
#include "export/mytracks/MyTrackWidget.h"
#include "export/mytracks/MyTracksView.h"
#include "packs/Accent.h"
#include "persistence/Exportition.h"
#include "platform/services/Share.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInputField.h"

namespace vz::test {
namespace {

using orlenti::Vesmira::comp::TrackList::TrackListExporterMB;

class NewcomerTest : public ExportScreensTest {
protected:
    static bool shown(const char* popup) {
        UIPopup* p = PopupManager::get(popup);
        return p && p->isVisible();
    }
    // Taps `button` once no popup is sliding (they take no touch meanwhile).
    void press(const std::string& button) {
        ASSERT_TRUE(app->until([] {
            for (const std::string& n : PopupManager::visiblePopups())
                if (PopupManager::get(n)->isAnimating()) return false;
            return true;
        }));
        app->frames(2);
        tap(button);
        app->frames(20);
    }
};

TEST_F(NewcomerTest, ExportsLandsOnTheHighlightedTrackPlaysRenamesSharesAndDeletesIt) {
    // Back in the tutorial pack the first start opened, a beat with two loops.
    ASSERT_TRUE(openPack(0));
    ASSERT_TRUE(app->until([] { return !editor().cp->isRestoring(); }));
    placeTiles();

    press("ExportButton");
    ASSERT_TRUE(shown("TrackNameInputDialog"));
    vz::UI::getDialog<TrackNameInputDialog>()->inputFieldFileName->setText("First beat");
    press("TrackNameInputDialog/ConfirmButton");
    ASSERT_TRUE(app->until([] { return !TrackListExporterMB::I->isExporting(); }, 3000));
    ASSERT_TRUE(app->until([] { return shown("ShareNowProposalDialog"); }, 120));
    const auto records = orm::Exportition::getAll();
    ASSERT_EQ(records.size(), 1u);
    const std::string file = TrackListExporterMB::I->getAbsName(records[0].fileName);
    Node* named = Node::findByPath("ShareNowProposalDialog/FileName");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getComponent<Label>()->text, records[0].fileName);  // says which file was made
    ASSERT_TRUE(fs::exists(file));

    // The proposal leads to My tracks, the new track on top and highlighted.
    press("ShareNowProposalDialog/ShareButton");
    ASSERT_TRUE(app->until([] { return visible("MyTracksView"); }, 120));
    auto& view = *wdgt::MyTracksView::I;
    ASSERT_EQ(view.myTrackWidgets.size(), 1u);
    wdgt::MyTrackWidget* row = view.myTrackWidgets[0];
    EXPECT_EQ(row->exportition().ID, records[0].ID);
    EXPECT_TRUE(row->accent->_sequence.isActive());
    const std::string name = "MyTrack " + std::to_string(records[0].ID);

    press(name + "/PlayButton");
    app->frames(30);
    EXPECT_EQ(view.playingRow(), row);
    press(name + "/PlayButton");
    EXPECT_EQ(view.playingRow(), nullptr);

    press(name + "/MoreButton");
    press("TrackPopupDialog/Card/RenameButton");
    ASSERT_TRUE(shown("TrackNameInputDialog"));
    vz::UI::getDialog<TrackNameInputDialog>()->inputFieldFileName->setText("Keeper");
    press("TrackNameInputDialog/ConfirmButton");
    EXPECT_EQ(orm::Exportition::getAll().at(0).displayName, "Keeper");

    const size_t sharedBefore = Share::sharedFiles().size();
    press(name + "/MoreButton");
    press("TrackPopupDialog/Card/ShareButton");
    ASSERT_EQ(Share::sharedFiles().size(), sharedBefore + 1);
    EXPECT_EQ(fs::path(Share::sharedFiles().back()), fs::path(file));

    press(name + "/MoreButton");
    press("TrackPopupDialog/Card/DeleteButton");
    press("DeleteTrackConfirmDialog/Card/DeleteButton");
    EXPECT_TRUE(orm::Exportition::getAll().empty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(view.myTrackWidgets.empty());
    EXPECT_TRUE(view.emptyState->activeSelf());
}

}  // namespace
}  // namespace vz::test
