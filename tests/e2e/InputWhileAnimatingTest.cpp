// Input while something animates, on the real app: a tap on a card while the catalogue fades in,
// and a drag that starts while the editor comes in over the grid, are never lost.
#include "ScreensFixture.h"

namespace vz::test {
namespace {

struct InputWhileAnimatingTest : ScreensTest {};

// The tap at each frame of the catalogue's fade-in: the pack it hit opens, once.
TEST_F(InputWhileAnimatingTest, ATapOnACardWhileTheCatalogueComesInOpensThatPack) {
    for (int frame : {1, 3, 6, 10}) {
        SCOPED_TRACE("tap " + std::to_string(frame) + " frames into the catalogue's return");
        ASSERT_TRUE(openEditor(0));
        tap("PackButton");
        app->frames(frame);
        ASSERT_TRUE(editor().packChoice().packSelectorViewIsBusy()) << "the catalogue no longer moves";
        ASSERT_NE(card(1), nullptr);
        so::PackInfo* tapped = card(1)->packInfo();
        ASSERT_NE(tapped, nullptr);
        tap("GenreCell 0/PackInfoCell 1");
        ASSERT_TRUE(app->until(
            [] {
                return !editor().packChoice().isChoosingPack() && !BusyLocker::isBusy() &&
                       !editor().cp->isRestoring();
            },
            3000))
            << "the pack did not open";
        EXPECT_EQ(editor().packChoice().currentPackInfo(), tapped);
        app->frames(30);
        EXPECT_FALSE(editor().packChoice().isChoosingPack()) << "a second choice ran";
        ASSERT_TRUE(backToCatalogue());
    }
}

// A drag from the palette started in each of the first frames after the editor showed the
// opened pack (its curtain still fading off the grid) places its tile where it was let go.
TEST_F(InputWhileAnimatingTest, ADragStartedWhileTheGridFadesInPlacesItsTile) {
    int row = 13;  // a row of its own each time: the pack keeps its composition
    for (int frame : {0, 2, 5, 10, 15}) {
        SCOPED_TRACE("drag " + std::to_string(frame) + " frames after the editor showed");
        tap("GenreCell 0/PackInfoCell 0");
        ASSERT_TRUE(app->until([] { return visible("TrackListEditorView"); }, 3000));
        app->frames(frame);
        if (frame == 0) {
            EXPECT_TRUE(BusyLocker::isBusy()) << "the screen was no longer locked";
        }
        const int stored = storedCells();  // the grid may still be restoring the rest
        dragToCell("PatternsTV/Cell 0", 2, row--);
        ASSERT_TRUE(app->until([] { return !BusyLocker::isBusy() && !editor().cp->isRestoring(); }, 600));
        EXPECT_EQ(storedCells(), stored + 1);
        EXPECT_EQ(tilesOnGrid(), stored + 1);
        ASSERT_TRUE(backToCatalogue());
    }
}

}  // namespace
}  // namespace vz::test
