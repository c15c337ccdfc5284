// What the user of the real app sees when the database refuses an edit or cannot be opened at
// all: a dialog saying so, a grid that shows only what is stored, and no spinner that never ends.
#include <filesystem>
#include <string>

#include "ScreensFixture.h"
#include "persistence/StorageNotice.h"
#include "platform/render/UIText.h"
#include "scenes/StorageNoticeDialog.h"

namespace vz::test {
namespace {

bool shown(const char* popup) {
    UIPopup* p = PopupManager::get(popup);
    return p && p->isVisible();
}

std::string noticeTitle() {
    auto* d = Node::findByPath(scenes::StorageNoticeDialog::POPUP_NAME);
    auto* c = d ? d->getComponentInChildren<scenes::StorageNoticeDialog>() : nullptr;
    return c && c->title ? c->title->text : "";
}

using StorageScreens = ScreensTest;

TEST_F(StorageScreens, ADropTheDatabaseRefusesIsNotShownAndTheUserIsTold) {
    ASSERT_TRUE(openPack(0));
    dragToCell("PatternsTV/Cell 0", 2, 10);
    ASSERT_EQ(storedCells(), 1);
    DBSingleton::db().execute("PRAGMA query_only = ON;");
    dragToCell("PatternsTV/Cell 0", 8, 10);
    DBSingleton::db().execute("PRAGMA query_only = OFF;");
    ASSERT_TRUE(app->until([] { return shown(scenes::StorageNoticeDialog::POPUP_NAME); }, 120));
    EXPECT_EQ(noticeTitle(), StorageNotice::NOT_SAVED_TITLE);
    EXPECT_EQ(tilesOnGrid(), 1);
    EXPECT_EQ(storedCells(), 1);
    EXPECT_FALSE(BusyLocker::isBusy());
}

TEST_F(StorageScreens, APackWhoseLoopsCannotBeEnteredDoesNotOpenAndSaysSo) {
    ASSERT_EQ(DBSingleton::db().queryRows("SELECT 1 FROM Pattern WHERE packName = 'sunny_pop'").size(), 0u);
    DBSingleton::db().execute("PRAGMA query_only = ON;");
    tap("GenreCell 0/PackInfoCell 1");
    EXPECT_TRUE(app->until([] { return shown("PackFailedDialog"); }, 600));
    DBSingleton::db().execute("PRAGMA query_only = OFF;");
    EXPECT_TRUE(app->until([] { return !BusyLocker::isBusy(); }, 300));
    EXPECT_TRUE(editor().packChoice().isChoosingPack());
    EXPECT_EQ(DBSingleton::db().queryRows("SELECT 1 FROM Pattern WHERE packName = 'sunny_pop'").size(), 0u);
}

TEST(StorageStart, ADatabaseThatCannotBeOpenedIsToldAndNothingWaitsForIt) {
    const char* dir = std::getenv("VZ_CONTENT_SMALL");
    if (!dir || !*dir || !fs::exists(fs::path(dir) / "app"))
        GTEST_SKIP() << "VZ_CONTENT_SMALL does not name a content build";
    TempDir tmp("storage");
    fs::create_directories(tmp.path / "data" / "vesmira.db");  // a folder where the file should be
    AppContentCatalogue::reset();
    {
        AppHarness app((tmp.path / "data").string(), "http://127.0.0.1:9/remote/",
                       (fs::path(dir) / "app").string());
        ASSERT_TRUE(app.launched);
        ASSERT_TRUE(app.until([] { return DBSingleton::I && DBSingleton::I->failed; }, 300));
        ASSERT_TRUE(app.until([] { return shown(scenes::StorageNoticeDialog::POPUP_NAME); }, 120));
        EXPECT_EQ(noticeTitle(), StorageNotice::DB_FAILED_TITLE);
        // The catalogue still lists its packs.
        EXPECT_TRUE(
            app.until([] { return App::I && App::I->packSelector && App::I->packSelector->isReady(); }, 300));
        // A pack cannot be opened without it: the opening ends with a message, the screen is free.
        if (auto* e = comp::TrackListEditorMB::I;
            e && e->packChoice().packBox && !e->packChoice().packBox->packInfos.empty()) {
            bool failed = false;
            auto& info = *e->packChoice().packBox->packInfos.front();
            RoutineScheduler::main().start(nullptr, info.preparePack([] {}, [&failed] { failed = true; }));
            EXPECT_TRUE(app.until([&failed] { return failed; }, 120));
            EXPECT_TRUE(app.until([] { return shown("PackFailedDialog"); }, 120));
        }
        EXPECT_TRUE(app.until([] { return !BusyLocker::isBusy(); }, 300));
    }
    AppContentCatalogue::reset();
    EXPECT_TRUE(fs::is_directory(tmp.path / "data" / "vesmira.db"));  // nothing of it moved or deleted
}

}  // namespace
}  // namespace vz::test
