// Undo and redo in the running app: the top bar's buttons, the desktop keys, the toast, the dump's
// journal, undo while playing, and the clear confirmation that says it can be undone.
#include "ScreensFixture.h"
#include "editor/screen/ClearTrackListConfirmationPopupMB.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "scenes/SessionDump.h"

namespace {

using namespace vz;
using namespace vz::platform;
using orlenti::Vesmira::comp::TrackList::TrackList;
using vz::test::ScreensTest;

struct UndoScreenTest : ScreensTest {
    void key(const char* k) {
        Engine::instance().inject({InputEvent::Type::Key, 0, {}, k});
        app->frames(3);
    }
    static Button* button(const char* path) {
        Node* n = Node::findByPath(path);
        return n ? n->getComponent<Button>() : nullptr;
    }
    static nlohmann::json journal() { return scenes::SessionDump::build()["journal"]; }
    static std::string toast() {
        Node* n = Node::findByPath("UndoToast");
        if (!n || !n->activeInHierarchy()) return "";
        auto* l = n->getComponentInChildren<Label>();
        return l ? l->text : "";
    }
    // Where the one tile on the grid is (the drag lets it go left of and above the finger).
    static Vec3i onlyTile() {
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 149; ++x)
                if (tileAt(x, y)) return {x, y, 0};
        return {-1, -1, 0};
    }
    void removeThroughPopup(int col, int row) {
        const Vec2 p = cell(col, row);
        finger(InputEvent::Type::FingerDown, p);
        app->frames(2);
        finger(InputEvent::Type::FingerUp, p);
        ASSERT_TRUE(app->until([] { return PopupManager::get("PatternPopup")->isVisible(); }, 120));
        app->frames(30);
        tap("RemoveButton");
        ASSERT_TRUE(app->until([] { return !PopupManager::get("PatternPopup")->isVisible(); }, 120));
    }
};

TEST_F(UndoScreenTest, ButtonsKeysToastAndTheDumpFollowEveryStep) {
    ASSERT_TRUE(openEditor(0));
    Button* undo = button("UndoButton");
    Button* redo = button("RedoButton");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_FALSE(undo->interactable);  // nothing yet: dimmed
    EXPECT_FALSE(redo->interactable);
    EXPECT_EQ(journal()["undo"], 0);
    EXPECT_TRUE(journal()["last"].is_null());

    dragToCell("PatternsTV/Cell 0", 2, 12);
    ASSERT_EQ(tilesOnGrid(), 1);
    const Vec3i at = onlyTile();
    const std::string name =
        tileAt(at.x, at.y)->patternMark() + " " + tileAt(at.x, at.y)->numberInGroupText();
    app->frames(2);
    EXPECT_TRUE(undo->interactable);
    EXPECT_EQ(journal()["undo"], 1);
    EXPECT_EQ(journal()["last"], "Added " + name);

    removeThroughPopup(at.x, at.y);
    EXPECT_EQ(tilesOnGrid(), 0);
    EXPECT_EQ(journal()["last"], "Removed " + name);

    tap("UndoButton");
    EXPECT_EQ(tilesOnGrid(), 1);
    EXPECT_EQ(storedCells(), 1);
    EXPECT_EQ(toast(), "Removed " + name + " undone");
    EXPECT_EQ(journal()["undo"], 1);
    EXPECT_EQ(journal()["redo"], 1);
    EXPECT_TRUE(redo->interactable);

    key("Ctrl+Shift+Z");
    EXPECT_EQ(tilesOnGrid(), 0);
    EXPECT_EQ(toast(), "Removed " + name + " redone");
    key("Ctrl+Z");
    EXPECT_EQ(tilesOnGrid(), 1);
    key("Ctrl+Y");
    EXPECT_EQ(tilesOnGrid(), 0);
    EXPECT_EQ(journal()["redo"], 0);
    app->frames(2);
    EXPECT_FALSE(redo->interactable);
    key("Ctrl+Y");  // nothing left to redo
    EXPECT_EQ(tilesOnGrid(), 0);
    key("Ctrl+Z");
    key("Ctrl+Z");
    EXPECT_EQ(tilesOnGrid(), 0);
    EXPECT_EQ(journal()["undo"], 0);
    EXPECT_EQ(journal()["redo"], 2);
    // The toast goes after a moment.
    app->frames(200);
    EXPECT_EQ(toast(), "");
}

TEST_F(UndoScreenTest, UndoWhilePlayingIsHeardAtOnceAndClearAllSaysItCanBeUndone) {
    ASSERT_TRUE(openEditor(0));
    TrackList* grid = editor().grid();
    dragToCell("PatternsTV/Cell 0", 0, 12);
    dragToCell("PatternsTV/Cell 1", 4, 11);
    ASSERT_EQ(tilesOnGrid(), 2);
    key("Space");
    ASSERT_TRUE(app->until([&] { return grid->transport.isPlaying(); }, 300));
    tap("UndoButton");
    EXPECT_EQ(tilesOnGrid(), 1);
    // Rebuilt as after an edit, and still playing.
    ASSERT_TRUE(app->until(
        [&] { return !grid->transport.isBuildingTimeline() && !editor().cp->trackListWasChanged(); }, 300));
    EXPECT_TRUE(grid->transport.isPlaying());
    key("Space");
    ASSERT_TRUE(app->until([&] { return !grid->transport.isPlaying(); }, 300));

    tap("ClearAllButton");
    ASSERT_TRUE(
        app->until([] { return PopupManager::get("ClearTrackListConfirmationPopup")->isVisible(); }, 120));
    Node* note = Node::findByPath("UndoNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->activeInHierarchy());
    EXPECT_EQ(note->getComponent<UIText>()->text, ClearTrackListConfirmationPopupMB::UNDO_TEXT);
    app->frames(30);
    tap("ConfirmButton");
    ASSERT_TRUE(
        app->until([] { return !PopupManager::get("ClearTrackListConfirmationPopup")->isVisible(); }, 120));
    EXPECT_EQ(tilesOnGrid(), 0);
    app->frames(30);
    tap("UndoButton");
    EXPECT_EQ(tilesOnGrid(), 1);
    EXPECT_EQ(toast(), "Cleared all undone");
}

}  // namespace
