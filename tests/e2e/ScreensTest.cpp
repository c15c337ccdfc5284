// The screens end to end: the real app in-process on the headless backend, fingers stepped frame
// by frame, against a real content server on 127.0.0.1 serving the small content build.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "editor/AudioPatternTilePresenter05f.h"
#include "editor/TrackList.h"
#include "editor/TrackListEditorMB.h"
#include "packs/AppContentCatalogue.h"
#include "packs/PackGenresController.h"
#include "packs/PackBox.h"
#include "packs/PackInfoWidget.h"
#include "packs/PackSelector.h"
#include "palette/GroupTVCell.h"
#include "palette/GroupsTVController.h"
#include "palette/PackInfo.h"
#include "palette/PatternsTVController.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/DBSingleton.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Director.h"
#include "platform/core/Log.h"
#include "platform/net/TestHttpServer.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/UIImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/TableView.h"
#include "platform/render/UIText.h"
#include "platform/ui/UIPopup.h"
#include "scenes/SessionScript.h"
#include "shell/App.h"
#include "shell/BusyLocker.h"
#include "support/AppHarness.h"

namespace fs = std::filesystem;
using namespace vz;
using namespace vz::platform;
using orlenti::Vesmira::comp::PackInfoWidget;
using orlenti::Vesmira::comp::TrackList::TrackList;

namespace {

// The small content's catalogue with both packs in the "New" row and a third pack that waits
// for a content update (coming soon), so one row shows every kind of card.
std::string writeCatalogue(const fs::path& content, const fs::path& out) {
    fs::create_directories(out);
    fs::copy(content / "app", out, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ifstream in(out / "packbox.json");
    std::stringstream ss;
    ss << in.rdbuf();
    auto box = nlohmann::json::parse(ss.str());
    for (auto& p : box["packs"]) p["isNew"] = true;
    auto soon = box["packs"][0];
    soon["packName"] = "zz_soon";
    soon["assetName"] = "PI_zz_soon";
    soon["title"] = "Later Pack";
    soon["availableViaUpdate"] = true;
    soon["availableSince"] = "Next month";
    soon["hasTutorial"] = false;
    box["packs"].push_back(soon);
    std::ofstream(out / "packbox.json") << box.dump(2);
    return out.string();
}

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("VZ_CONTENT_SMALL");
        if (!dir || !*dir || !fs::exists(fs::path(dir) / "remote" / "catalog.json"))
            GTEST_SKIP() << "VZ_CONTENT_SMALL does not name a content build";
        tmp = std::make_unique<test::TempDir>("screens");
        const std::string packs = writeCatalogue(dir, tmp->path / "catalogue");
        server.server().set_mount_point("/remote", (fs::path(dir) / "remote").string());
        server.server().set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            if (req.path.rfind("/remote/packs/", 0) == 0) ++packRequests;
            if (req.path.find("_preview.mp3") != std::string::npos) ++previewRequests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        ASSERT_TRUE(server.start());
        AppContentCatalogue::reset();
        app = std::make_unique<test::AppHarness>((tmp->path / "data").string(), server.url("remote/"), packs);
        ASSERT_TRUE(app->launched);
        // Up and settled on the catalogue: the database is open, nothing holds the screen.
        ASSERT_TRUE(app->until([] {
            auto* e = comp::TrackListEditorMB::I;
            return e && DBSingleton::I && DBSingleton::I->initialized && !BusyLocker::isBusy() &&
                   e->isChoosingPack() && !e->packSelectorViewIsBusy() && App::I && App::I->packSelector &&
                   App::I->packSelector->isReady();
        }));
        app->frames(2);
    }
    void TearDown() override {
        app.reset();
        AppContentCatalogue::reset();
    }

    static comp::TrackListEditorMB& editor() { return *comp::TrackListEditorMB::I; }
    static bool visible(const char* view) {
        auto v = PopupManager::visibleViews();
        return std::find(v.begin(), v.end(), view) != v.end();
    }
    Vec2 at(const std::string& path) {
        std::string why;
        auto p = scenes::SessionScript::resolve({"\"" + path}, why);
        EXPECT_TRUE(p.has_value()) << why;
        return p.value_or(Vec2{-100, -100});
    }
    Vec2 cell(int col, int row) {
        std::string why;
        auto p = scenes::SessionScript::resolve({"cell", std::to_string(col), std::to_string(row)}, why);
        EXPECT_TRUE(p.has_value()) << why;
        return p.value_or(Vec2{});
    }
    void finger(InputEvent::Type t, Vec2 p) { Engine::instance().inject({t, 0, p, {}}); }
    void tap(const std::string& path) {
        const Vec2 p = at(path);
        finger(InputEvent::Type::FingerDown, p);
        app->frames(2);
        finger(InputEvent::Type::FingerUp, p);
        app->frames(1);
    }
    // Holds the palette cell until it lets go of a tile, drags that to the cell, lets go.
    void dragToCell(const std::string& from, int col, int row) {
        const Vec2 a = at(from);
        finger(InputEvent::Type::FingerDown, a);
        app->frames(30);
        const Vec2 b = cell(col, row);
        for (int k = 1; k <= 20; ++k) {
            finger(InputEvent::Type::FingerMove, a + (b - a) * (k / 20.f));
            app->frames(1);
        }
        finger(InputEvent::Type::FingerUp, b);
        app->frames(2);
    }
    // Taps a card of the "New" row and waits until the editor is up and unlocked.
    bool openPack(int card) {
        tap("GenreCell 0/PackInfoCell " + std::to_string(card));
        return app->until([] { return !editor().isChoosingPack() && !BusyLocker::isBusy(); }, 3000);
    }
    bool backToCatalogue() {
        tap("PackButton");
        return app->until([] { return editor().isChoosingPack() && !editor().packSelectorViewIsBusy(); }, 600);
    }
    static so::PackInfo* pack(const std::string& name) { return editor().packBox->findByPackName(name); }
    static PackInfoWidget* card(int j) {
        Node* n = Node::findByPath("GenreCell 0/PackInfoCell " + std::to_string(j));
        return n ? n->getComponentInChildren<PackInfoWidget>() : nullptr;
    }
    static int tilesOnGrid() {
        int n = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 149; ++x) n += editor().cp->getPresenterAtGridXY(x, y) != nullptr;
        return n;
    }
    static int storedCells() {
        auto rows = DBSingleton::db().queryRows("SELECT COUNT(*) FROM Cell");
        return rows.empty() ? -1 : rows[0][0].asInt();
    }

    std::unique_ptr<test::TempDir> tmp;
    test::TestHttpServer server;
    std::atomic<int> packRequests{0}, previewRequests{0};
    std::unique_ptr<test::AppHarness> app;
};

TEST_F(ScreensTest, FirstStartLandsOnTheCatalogueWithNoPack) {
    EXPECT_EQ(editor().currentPackInfo(), nullptr);
    EXPECT_TRUE(editor().packSelectorButton->state);
    EXPECT_FALSE(editor().myTracksButton->state);
    EXPECT_TRUE(visible("MainView"));
    EXPECT_TRUE(visible("PackSelector"));
    EXPECT_FALSE(visible("TrackListEditorView"));
    EXPECT_EQ(tilesOnGrid(), 0);
    ASSERT_NE(card(0), nullptr);
    EXPECT_TRUE(card(0)->button->interactable);
    // The rows: "New", the genres in order, "Other" last.
    EXPECT_EQ(editor().packBox->genres(), (std::vector<std::string>{"New", "Hip-Hop", "Pop", "Other"}));
    EXPECT_EQ(App::I->packSelector->packGenresController->genresScroller->rowCount(), 4);
    // No last pack stored yet: the first of the catalogue is shown and stored at once.
    EXPECT_EQ(Prefs::getString("LAST_PACK"), editor().packBox->packInfos.front()->packName);
}

TEST_F(ScreensTest, OpeningAPackShowsTheEditorOnlyOnceItsContentIsLoaded) {
    so::PackInfo* neon = pack("neon_trap");
    tap("GenreCell 0/PackInfoCell 0");
    EXPECT_EQ(editor().currentPackInfo(), neon);
    EXPECT_TRUE(BusyLocker::isBusy());
    EXPECT_FALSE(card(1)->button->interactable);  // no second pick while one opens
    bool shownEarly = false, sawLocked = false;
    ASSERT_TRUE(app->until(
        [&] {
            sawLocked = sawLocked || BusyLocker::isBusy();
            if (visible("TrackListEditorView") && (!neon->pack || neon->pack->notLoaded)) shownEarly = true;
            return !editor().isChoosingPack();
        },
        3000));
    EXPECT_FALSE(shownEarly);
    EXPECT_TRUE(sawLocked);
    EXPECT_FALSE(BusyLocker::isBusy());
    EXPECT_TRUE(visible("TrackListEditorView"));
    EXPECT_FALSE(visible("MainView"));
    ASSERT_NE(neon->pack, nullptr);
    GroupTVCell* selected = editor().groupsTVController->selectedGroupsTVCell();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->row, 0);
    EXPECT_EQ(selected->patternsGroupSO(), neon->pack->groups[0]);
    EXPECT_EQ(editor().groupsTVController->tableView->scrollPosition(), 0);
    EXPECT_EQ(PatternsTVController::I->currentPatternsGroup(), neon->pack->groups[0]);
    EXPECT_NE(Node::findByPath("PatternsTV/Cell 0"), nullptr);
    EXPECT_EQ(Prefs::getString("LAST_PACK"), "neon_trap");
}

TEST_F(ScreensTest, ALoopHeldAndDraggedOntoTheGridIsStoredAndPlayedAloud) {
    ASSERT_TRUE(openPack(0));
    EXPECT_EQ(storedCells(), 0);
    // The new tile rides one row above the finger, so that the finger does not hide it.
    dragToCell("PatternsTV/Cell 0", 0, 12);
    EXPECT_EQ(tilesOnGrid(), 1);
    EXPECT_NE(editor().cp->getPresenterAtGridXY(0, 13), nullptr);
    EXPECT_EQ(storedCells(), 1);
    tap("GroupsTV/Cell 1");
    app->frames(3);
    dragToCell("PatternsTV/Cell 0", 4, 10);
    EXPECT_EQ(tilesOnGrid(), 2);
    EXPECT_EQ(storedCells(), 2);

    app->frames(60);
    EXPECT_LT(Engine::instance().audio().lastSecondRms(), 1e-4);  // silence before play
    tap("PlayPauseButton");
    ASSERT_TRUE(app->until([] { return TrackList::I->isPlaying(); }, 200));
    app->frames(90);
    EXPECT_GT(Engine::instance().audio().lastSecondRms(), 0.01);
    tap("PlayPauseButton");
    EXPECT_FALSE(TrackList::I->isPlaying());
}

TEST_F(ScreensTest, ReopeningTheSamePackRestoresItsGridWithoutLoadingAgain) {
    ASSERT_TRUE(openPack(0));
    dragToCell("PatternsTV/Cell 0", 3, 9);
    ASSERT_NE(editor().cp->getPresenterAtGridXY(3, 10), nullptr);
    const auto content = pack("neon_trap")->pack;
    ASSERT_TRUE(backToCatalogue());
    EXPECT_EQ(tilesOnGrid(), 0);  // the grid is emptied on screen, the database keeps it
    EXPECT_EQ(storedCells(), 1);
    EXPECT_TRUE(visible("PackSelector"));
    const int before = packRequests;
    ASSERT_TRUE(openPack(0));
    ASSERT_TRUE(app->until([] { return !editor().cp->isRestoring(); }, 600));
    EXPECT_EQ(packRequests, before);
    EXPECT_EQ(pack("neon_trap")->pack, content);
    EXPECT_NE(editor().cp->getPresenterAtGridXY(3, 10), nullptr);
    EXPECT_EQ(tilesOnGrid(), 1);
}

TEST_F(ScreensTest, AnotherPackReleasesTheFirstOne) {
    ASSERT_TRUE(openPack(0));
    dragToCell("PatternsTV/Cell 0", 1, 9);
    ASSERT_TRUE(backToCatalogue());
    ASSERT_TRUE(openPack(1));
    EXPECT_EQ(editor().currentPackInfo(), pack("sunny_pop"));
    EXPECT_EQ(pack("neon_trap")->pack, nullptr);
    EXPECT_NE(pack("sunny_pop")->pack, nullptr);
    ASSERT_TRUE(app->until([] { return !editor().cp->isRestoring(); }, 600));
    EXPECT_EQ(tilesOnGrid(), 0);  // the other pack's composition is its own
    EXPECT_EQ(PatternsTVController::I->currentPatternsGroup(), pack("sunny_pop")->pack->groups[0]);
}

TEST_F(ScreensTest, APickWhileTheCatalogueSlidesInIsIgnoredAndALaterOneIsTaken) {
    ASSERT_TRUE(openPack(0));
    tap("PackButton");
    ASSERT_TRUE(editor().packSelectorViewIsBusy());
    tap("GenreCell 0/PackInfoCell 1");
    EXPECT_TRUE(editor().packSelectorViewIsBusy());
    app->frames(3);
    EXPECT_EQ(editor().currentPackInfo(), nullptr);
    EXPECT_FALSE(BusyLocker::isBusy());
    ASSERT_TRUE(app->until([] { return !editor().packSelectorViewIsBusy(); }));
    ASSERT_TRUE(openPack(1));
    EXPECT_EQ(editor().currentPackInfo(), pack("sunny_pop"));
}

TEST_F(ScreensTest, PreviewsToggleAndSwitchBetweenPacks) {
    wdgt::PackSelector* selector = App::I->packSelector;
    PackInfoWidget* first = card(0);
    PackInfoWidget* second = card(1);
    ASSERT_TRUE(first && second);
    auto icon = [](PackInfoWidget* c) { return c->visibleButtonImage->image; };
    EXPECT_EQ(icon(first), first->playSprite);

    tap("GenreCell 0/PackInfoCell 0/PreviewButton");
    EXPECT_EQ(selector->currentPlayingPreviewForPack.value_or(""), "neon_trap");
    EXPECT_EQ(icon(first), first->stopSprite);
    EXPECT_EQ(editor().currentPackInfo(), nullptr);  // the preview button does not open the pack
    // The stream from the server is heard.
    bool heard = false;
    for (int i = 0; i < 600 && !heard; ++i) {
        app->frames(1);
        heard = Engine::instance().audio().lastSecondRms() > 0.01;
        if (!heard) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(previewRequests, 1);

    tap("GenreCell 0/PackInfoCell 1/PreviewButton");  // switches
    EXPECT_EQ(selector->currentPlayingPreviewForPack.value_or(""), "sunny_pop");
    EXPECT_EQ(icon(first), first->playSprite);
    EXPECT_EQ(icon(second), second->stopSprite);
    for (int i = 0; i < 300 && !selector->previewAS->isPlaying(); ++i) app->frames(1);

    tap("GenreCell 0/PackInfoCell 1/PreviewButton");  // the same pack again: stops
    EXPECT_FALSE(selector->currentPlayingPreviewForPack.has_value());
    EXPECT_EQ(icon(second), second->playSprite);
    EXPECT_FALSE(selector->previewAS->isPlaying());

    // Opening a pack stops a preview too.
    tap("GenreCell 0/PackInfoCell 0/PreviewButton");
    ASSERT_TRUE(selector->currentPlayingPreviewForPack.has_value());
    ASSERT_TRUE(openPack(1));
    EXPECT_FALSE(selector->currentPlayingPreviewForPack.has_value());
    EXPECT_FALSE(selector->previewAS->isPlaying());
}

TEST_F(ScreensTest, AComingSoonCardShowsItsDateAndDoesNothing) {
    PackInfoWidget* soon = card(2);
    ASSERT_NE(soon, nullptr);
    EXPECT_EQ(soon->packName(), "zz_soon");
    EXPECT_TRUE(soon->comingSoonImage->activeSelf());
    EXPECT_FALSE(soon->previewPackButton->node().activeSelf());
    EXPECT_FALSE(soon->indicatorHit->activeSelf());
    EXPECT_EQ(soon->availableSinceLabel->text, "Next month");
    tap("GenreCell 0/PackInfoCell 2");
    app->frames(10);
    EXPECT_EQ(editor().currentPackInfo(), nullptr);
    EXPECT_FALSE(BusyLocker::isBusy());
    EXPECT_TRUE(editor().isChoosingPack());
    // The cards beside it still open.
    ASSERT_TRUE(openPack(0));
}

}  // namespace
