// The song overview in the top bar and the track headers' own column, on the real app: a tap on
// the strip leaves the view and the play position where a drag of the grid's view to that column
// leaves them, playing or paused; a drag along it scrubs; the strip's picture follows the tiles
// (placed, removed, undone, redone, cleared, another pack opened) as drawn; the headers cover no
// tile, a tile in the first column takes taps and drags, a header's tap opens its row's popup,
// which follows undo and redo while it is up.
#include "ScreensFixture.h"
#include "editor/camera/TLDragCamera.h"
#include "editor/grid/SongOverview.h"
#include "editor/screen/EditHistoryMB.h"
#include "editor/screen/TrackMixPopup.h"
#include "editor/tiles/TileBar.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "scenes/SessionDump.h"

namespace {

using namespace vz;
using namespace vz::platform;
using orlenti::Vesmira::comp::TrackList::SongOverview;
using orlenti::Vesmira::comp::TrackList::TrackList;
using orlenti::Vesmira::comp::TrackList::TrackMixPopup;
using vz::test::ScreensTest;

struct SongOverviewTest : ScreensTest {
    static SongOverview& overview() {
        Node* n = Node::findByPath(SongOverview::NODE_NAME);
        EXPECT_NE(n, nullptr);
        return *n->getComponent<SongOverview>();
    }
    static TrackList& grid() { return *editor().grid(); }
    void tapAt(Vec2 p) {
        finger(InputEvent::Type::FingerDown, p);
        app->frames(2);
        finger(InputEvent::Type::FingerUp, p);
        app->frames(1);
    }
    // Where the view and the play position are.
    struct Where {
        float marker, camera, indicatorTime;
        double playerTime;
        bool playing;
    };
    static Where where() {
        TrackList& g = grid();
        return {g.scene.iTransform.worldPosition().x, g.scene.mcTransform.worldPosition().x,
                g.playPosition.indicatorTimePos, g.transport.myDirector->time(), g.transport.isPlaying()};
    }
    // The marker's x as columns from the grid's start.
    static float columnsOf(float x) {
        TrackList& g = grid();
        return (x - g.gridBL_pos.x) / (g.gridTR_pos.x - g.gridBL_pos.x) * SongOverview::COLS;
    }
    // Back to the start, playing or paused as asked, the frame settled.
    void startOver(bool playing) {
        tap("GoToStartButton");
        if (grid().transport.isPlaying() != playing) tap("PlayPauseButton");
        ASSERT_TRUE(app->until([&] { return grid().transport.isPlaying() == playing; }, 120));
        app->frames(2);
    }
    static bool popupUp(const char* name) {
        auto v = PopupManager::visiblePopups();
        return std::find(v.begin(), v.end(), name) != v.end();
    }
};

// The drag of the view is the reference: a finger on the grid moves sideways by `px` and lifts
// (near the start the play position runs ahead of the view; further on it is the screen's
// middle). A tap on the strip at the column the drag left the play position in leaves the same
// play position, view and (playing) player time, in the frame after the release.
TEST_F(SongOverviewTest, ATapLeavesViewAndPlayPositionAsADragOfTheViewToThatColumn) {
    ASSERT_TRUE(openEditor(0));
    ASSERT_EQ(tilesOnGrid(), 0);  // an empty grid plays all its bars
    struct Case {
        float px;
        bool playing;
    };
    int middles = 0;
    for (const Case c : {Case{90, false}, Case{420, false}, Case{90, true}, Case{420, true}}) {
        SCOPED_TRACE(std::to_string(c.px) + (c.playing ? " px, playing" : " px, paused"));
        startOver(c.playing);
        const Vec2 from = cell(6, 10);
        finger(InputEvent::Type::FingerDown, from);
        app->frames(1);
        for (int k = 1; k <= 30; ++k) {
            finger(InputEvent::Type::FingerMove, from - Vec2{c.px * k / 30.f, 0});
            app->frames(1);
        }
        app->frames(10);  // still before lifting: a drag, not a swipe
        finger(InputEvent::Type::FingerUp, from - Vec2{c.px, 0});
        app->frames(1);
        const Where dragged = where();
        ASSERT_GT(dragged.indicatorTime, 0.5f);
        EXPECT_EQ(dragged.playing, c.playing);

        startOver(c.playing);
        ASSERT_LT(where().indicatorTime, 0.2f);
        tapAt(overview().screenOf(columnsOf(dragged.marker), 7.5f));
        const Where tapped = where();
        EXPECT_EQ(tapped.playing, c.playing);
        EXPECT_NEAR(tapped.marker, dragged.marker, 2e-3);
        // The view: on the play position, as the drag leaves it once the play position is the
        // screen's middle; near the start (where the drag's play position runs ahead of the view)
        // as near it as the view's limits let it be.
        if (std::fabs(dragged.marker - dragged.camera) < 1e-3 && ++middles)
            EXPECT_NEAR(tapped.camera, dragged.camera, 2e-3);
        else
            EXPECT_NEAR(tapped.camera, std::max(dragged.marker, grid().camera.cameraBL.x), 2e-3);
        EXPECT_NEAR(tapped.indicatorTime, dragged.indicatorTime, 2e-3);
        if (c.playing) {
            EXPECT_NEAR(tapped.playerTime, dragged.playerTime, 2e-3);
        }
    }
    EXPECT_GE(middles, 2) << "the long drags leave the play position at the screen's middle";
    // Past the last screen, paused: the play position rests at the view's rightmost middle, as
    // after any drag there.
    startOver(false);
    tapAt(overview().screenOf(148.5f, 7.5f));
    EXPECT_NEAR(where().camera, grid().camera.cameraTR.x, 1e-3);
    EXPECT_NEAR(where().marker, grid().camera.cameraTR.x, 1e-3);
}

// While the finger stays down the play position follows it along the strip and playback goes on
// from where it was; on lifting, playback goes on from where the finger left it. The frame of
// the view follows, and the dump tells both.
TEST_F(SongOverviewTest, ADragAlongTheStripScrubsAndPlaybackGoesOnFromTheRelease) {
    ASSERT_TRUE(openEditor(0));
    ASSERT_EQ(tilesOnGrid(), 0);
    startOver(true);
    const double bar = grid().playPosition.barLengthMs / 1000.0;
    finger(InputEvent::Type::FingerDown, overview().screenOf(20, 7.5f));
    app->frames(3);
    EXPECT_NEAR(grid().playPosition.indicatorTimePos, 20 * bar, 0.05);
    EXPECT_LT(grid().transport.myDirector->time(), 1.0);  // not seeked while held
    float last = grid().playPosition.indicatorTimePos;
    for (int k = 1; k <= 20; ++k) {
        finger(InputEvent::Type::FingerMove, overview().screenOf(20 + 2.f * k, 7.5f));
        app->frames(1);
        EXPECT_GT(grid().playPosition.indicatorTimePos, last);
        last = grid().playPosition.indicatorTimePos;
        const auto v = overview().view();
        EXPECT_LE(v.fromCol, 20 + 2.f * k);
        EXPECT_GE(v.toCol, 20 + 2.f * k);
    }
    EXPECT_NEAR(grid().playPosition.indicatorTimePos, 60 * bar, 0.05);
    EXPECT_TRUE(grid().transport.isPlaying());
    EXPECT_LT(grid().transport.myDirector->time(), 2.0);
    finger(InputEvent::Type::FingerUp, overview().screenOf(60, 7.5f));
    app->frames(2);
    EXPECT_TRUE(grid().transport.isPlaying());
    EXPECT_NEAR(grid().transport.myDirector->time(), 60 * bar, 0.1);
    const auto dump = scenes::SessionDump::build()["overview"];
    EXPECT_NEAR(dump["playCol"].get<float>(), 60, 0.1);
    EXPECT_LE(dump["view"]["fromCol"].get<int>(), 60);
    EXPECT_GE(dump["view"]["toCol"].get<int>(), 60);
    EXPECT_EQ(dump["tiles"], 0);
}

// What the frame shows at a tile's cell of the strip: its group's colour while it is placed, the
// strip's background otherwise; the picture is made again only when the tiles change.
TEST_F(SongOverviewTest, ThePictureFollowsTilesPlacedRemovedUndoneClearedAndThePackOpened) {
    ASSERT_TRUE(openEditor(0));
    dragToCell("PatternsTV/Cell 0", 2, 9);
    auto* tile = tileAt(2, 10);
    ASSERT_NE(tile, nullptr);
    const Color colour = tile->tileImage->color;
    auto shows = [&](bool placed, int line) {
        SCOPED_TRACE("checked at line " + std::to_string(line));
        app->frames(2);
        const auto frame = drawnFrame();
        ASSERT_TRUE(frame);
        const Color px = pixelAt(*frame, overview().screenOf(2.5f, 10.5f));
        const float d = std::fabs(px.r - colour.r) + std::fabs(px.g - colour.g) + std::fabs(px.b - colour.b);
        if (placed) {
            EXPECT_LT(d, 0.06f) << "the tile's cell does not show its colour";
            EXPECT_TRUE(overview().shownAt(2, 10).has_value());
        } else {
            EXPECT_GT(d, 0.3f) << "the tile's cell still shows its colour";
            EXPECT_FALSE(overview().shownAt(2, 10).has_value());
        }
        EXPECT_EQ(overview().tileCount(), tilesOnGrid());
    };
    shows(true, __LINE__);
    EXPECT_FALSE(overview().shownAt(3, 10).has_value());  // a one-bar loop
    const int builds = overview().pictureBuilds();
    app->frames(60);
    EXPECT_EQ(overview().pictureBuilds(), builds) << "made again with nothing changed";

    tapAt(cell(2, 10));
    ASSERT_TRUE(app->until([] { return PopupManager::get("PatternPopup")->isVisible(); }, 120));
    app->frames(30);
    tap("RemoveButton");
    ASSERT_EQ(tilesOnGrid(), 0);
    shows(false, __LINE__);
    tap("UndoButton");
    ASSERT_EQ(tilesOnGrid(), 1);
    shows(true, __LINE__);
    tap("RedoButton");
    shows(false, __LINE__);
    tap("UndoButton");
    shows(true, __LINE__);

    tap("ClearAllButton");
    ASSERT_TRUE(
        app->until([] { return PopupManager::get("ClearTrackListConfirmationPopup")->isVisible(); }, 120));
    app->frames(30);
    tap("ConfirmButton");
    ASSERT_TRUE(
        app->until([] { return !PopupManager::get("ClearTrackListConfirmationPopup")->isVisible(); }, 120));
    shows(false, __LINE__);
    app->frames(30);
    tap("UndoButton");
    ASSERT_EQ(tilesOnGrid(), 1);
    shows(true, __LINE__);

    // Another pack's composition (empty), then this one's again.
    ASSERT_TRUE(backToCatalogue());
    ASSERT_TRUE(openEditor(1));
    shows(false, __LINE__);
    ASSERT_TRUE(backToCatalogue());
    ASSERT_TRUE(openEditor(0));
    shows(true, __LINE__);
}

// The headers stand in a column of their own: at the view's start every header lies left of the
// grid, a tile in the first column is wholly in view, a tap on it opens its popup and it can be
// dragged away; a header's tap opens its row's mix popup.
TEST_F(SongOverviewTest, HeadersHideNoTileAndTouchesOnTheFirstColumnReachTheGrid) {
    ASSERT_TRUE(openEditor(0));
    dragToCell("PatternsTV/Cell 0", 0, 11);
    ASSERT_NE(tileAt(0, 12), nullptr);
    const float gridLeft = grid().scene.mainCamera.worldToScreen(grid().gridBL_pos.xy()).x;
    int seen = 0;
    for (int r = 0; r < 15; ++r) {
        Node* h = Node::findByPath("TrackHeader " + std::to_string(r));
        if (!h || !h->activeInHierarchy()) continue;
        ++seen;
        EXPECT_LE(RenderSystem::canvasToScreen({h->worldRect().xMax(), 0}).x, gridLeft + 0.5f) << r;
    }
    EXPECT_GT(seen, 5);
    const Rect bar = tileAt(0, 12)->tileImage->drawnBounds();
    EXPECT_GE(grid().scene.mainCamera.worldToScreen({bar.xMin(), 0}).x, gridLeft);

    tapAt(cell(0, 12));
    ASSERT_TRUE(app->until([] { return PopupManager::get("PatternPopup")->isVisible(); }, 120));
    EXPECT_FALSE(popupUp(TrackMixPopup::POPUP_NAME));
    PopupManager::hidePopup("PatternPopup", true);
    app->frames(30);

    // Held, picked up and moved three columns on.
    const Vec2 a = cell(0, 12), b = cell(3, 12);
    finger(InputEvent::Type::FingerDown, a);
    app->frames(30);
    for (int k = 1; k <= 20; ++k) {
        finger(InputEvent::Type::FingerMove, a + (b - a) * (k / 20.f));
        app->frames(1);
    }
    finger(InputEvent::Type::FingerUp, b);
    app->frames(2);
    EXPECT_EQ(tileAt(0, 12), nullptr);
    EXPECT_EQ(tilesOnGrid(), 1);

    tap("TrackHeader 12");
    ASSERT_TRUE(app->until([] { return popupUp(TrackMixPopup::POPUP_NAME); }, 60));
    EXPECT_FALSE(PopupManager::get("PatternPopup")->isVisible());
    app->frames(20);
    auto* title = Node::findByPath("TrackMixPopup/Card/Title")->getComponent<UIText>();
    EXPECT_EQ(title->text, "Track 13");
}

// An undo or redo while the row's popup is up (the journal changes the row behind its back):
// the popup shows the row as it is now.
TEST_F(SongOverviewTest, TheOpenMixPopupShowsTheRowAfterUndoAndRedo) {
    ASSERT_TRUE(openEditor(0));
    tap("TrackHeader 12");
    ASSERT_TRUE(app->until([] { return popupUp(TrackMixPopup::POPUP_NAME); }, 60));
    app->frames(20);
    auto* popup = Node::findByPath(TrackMixPopup::POPUP_NAME)->getComponent<TrackMixPopup>();
    ASSERT_NE(popup, nullptr);
    auto muteShown = [&] {
        return Node::findByPath("TrackMixPopup/Card/MuteButton")->getComponent<Button>()->image()->color ==
               popup->onColor;
    };
    auto volumeShown = [] {
        return Node::findByPath("TrackMixPopup/Card/VolumeValue")->getComponent<UIText>()->text;
    };
    tap("TrackMixPopup/Card/MuteButton");
    tap("TrackMixPopup/Card/VolumeSlider");
    ASSERT_TRUE(muteShown());
    ASSERT_EQ(volumeShown(), "75 %");
    auto* history = Camera::main()->node().getComponent<comp::EditHistoryMB>();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(history->undo());
    app->frames(1);
    EXPECT_EQ(volumeShown(), "100 %");
    EXPECT_TRUE(muteShown());
    ASSERT_TRUE(history->undo());
    app->frames(1);
    EXPECT_FALSE(muteShown());
    ASSERT_TRUE(history->redo());
    ASSERT_TRUE(history->redo());
    app->frames(1);
    EXPECT_TRUE(muteShown());
    EXPECT_EQ(volumeShown(), "75 %");
    EXPECT_TRUE(popupUp(TrackMixPopup::POPUP_NAME));
}

}  // namespace
