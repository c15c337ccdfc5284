#pragma once
// The screens end to end: the real app in-process on the headless backend, fingers stepped frame
// by frame, against a real content server on 127.0.0.1 serving the small content build
// (VZ_CONTENT_SMALL, which scripts/test builds).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "appcore/BusyLocker.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "packs/AppContentCatalogue.h"
#include "packs/PackBox.h"
#include "packs/PackGenresController.h"
#include "packs/PackInfoWidget.h"
#include "packs/PackSelector.h"
#include "palette/GroupTVCell.h"
#include "palette/GroupsTVController.h"
#include "palette/PackInfo.h"
#include "palette/PatternTVCell.h"
#include "palette/PatternsTVController.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/DBSingleton.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Director.h"
#include "platform/core/Log.h"
#include "platform/net/TestHttpServer.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Image.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UIPopup.h"
#include "scenes/SessionScript.h"
#include "shell/App.h"
#include "support/AppHarness.h"

namespace vz::test {

namespace fs = std::filesystem;
using namespace vz::platform;
using orlenti::Vesmira::comp::PackInfoWidget;
using orlenti::Vesmira::comp::TrackList::TrackList;

// The small content's catalogue with both packs in the "New" row and a third pack that waits
// for a content update (coming soon), so one row shows every kind of card; and, in the "Pop" row,
// a pack the server does not have.
inline std::string writeCatalogue(const fs::path& content, const fs::path& out) {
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
    auto missing = box["packs"][0];
    missing["packName"] = "zz_missing";
    missing["assetName"] = "PI_zz_missing";
    missing["title"] = "Missing Pack";
    missing["genre"] = "Pop";
    missing["isNew"] = false;
    missing["hasTutorial"] = false;
    box["packs"].push_back(missing);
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
        editCatalogue(tmp->path / "catalogue" / "packbox.json");
        server.server().set_mount_point("/remote", (fs::path(dir) / "remote").string());
        server.server().set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            if (req.path.rfind("/remote/packs/", 0) == 0) ++packRequests;
            if (req.path.find("_preview.mp3") != std::string::npos) ++previewRequests;
            std::unique_lock<std::mutex> lock(gateMutex);
            ++requestsOf[req.path];
            gate.wait(lock, [&] { return heldPath.empty() || req.path.find(heldPath) == std::string::npos; });
            return httplib::Server::HandlerResponse::Unhandled;
        });
        ASSERT_TRUE(server.start());
        beforeLaunch();
        AppContentCatalogue::reset();
        app = std::make_unique<test::AppHarness>((tmp->path / "data").string(), server.url("remote/"), packs);
        ASSERT_TRUE(app->launched);
        if (passesFirstStart()) {
            passFirstStart();
            if (HasFatalFailure()) return;
        }
        // Up and settled on the catalogue: the database is open, nothing holds the screen.
        ASSERT_TRUE(app->until([] {
            auto* e = comp::TrackListEditorMB::I;
            return e && DBSingleton::I && DBSingleton::I->initialized && !BusyLocker::isBusy() &&
                   e->packChoice().isChoosingPack() && !e->packChoice().packSelectorViewIsBusy() && App::I &&
                   App::I->packSelector && App::I->packSelector->isReady();
        }));
        app->frames(2);
        packRequests = 0;
        previewRequests = 0;
    }
    // A fresh data dir is a first start: the tutorial opens its pack by itself and shows its
    // dialog. The user taps the dialog's button and goes back to the catalogue, where the test
    // begins (with the tutorial pack downloaded). Tests of the first start itself say false.
    virtual bool passesFirstStart() const { return true; }
    // A test may change the catalogue's packbox.json before the app starts.
    virtual void editCatalogue(const fs::path& packbox) {}
    // Last step before the app starts, the server up (a test may stop it: no connection).
    virtual void beforeLaunch() {}
    void passFirstStart() {
        ASSERT_TRUE(app->until(
            [] {
                UIPopup* d = PopupManager::get("FirstTutorialDialog");
                return d && d->isVisible() && !d->isAnimating() && !BusyLocker::isBusy();
            },
            3000))
            << "the first start showed no tutorial dialog";
        app->frames(2);
        tap("FirstTutorialDialog/Step2Button");
        ASSERT_TRUE(app->until(
            [] {
                UIPopup* d = PopupManager::get("FirstTutorialDialog");
                return !d->isVisible() && !d->isAnimating();
            },
            120));
        app->frames(2);
        ASSERT_TRUE(backToCatalogue());
    }
    void TearDown() override {
        hold("");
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
        return app->until([] { return !editor().packChoice().isChoosingPack() && !BusyLocker::isBusy(); },
                          3000);
    }
    // Opens a card's pack and waits until its grid is built and its composition restored.
    bool openEditor(int card) {
        return openPack(card) && app->until([] {
            return orlenti::Vesmira::comp::TrackList::TrackList::I->startupDone() &&
                   !editor().cp->isRestoring();
        });
    }
    static orlenti::Vesmira::comp::TrackList::AudioPatternTilePresenter05f* tileAt(int col, int row) {
        return dynamic_cast<orlenti::Vesmira::comp::TrackList::AudioPatternTilePresenter05f*>(
            editor().cp->getPresenterAtGridXY(col, row));
    }
    bool backToCatalogue() {
        tap("PackButton");
        return app->until(
            [] {
                return editor().packChoice().isChoosingPack() &&
                       !editor().packChoice().packSelectorViewIsBusy();
            },
            600);
    }
    static so::PackInfo* pack(const std::string& name) {
        return editor().packChoice().packBox->findByPackName(name);
    }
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
    // The palette shows this group: it is the selected one and every pattern cell in view is of it.
    static bool paletteShows(const orlenti::Vesmira::Packs::PatternsGroupSOPtr& group) {
        auto* patterns = PatternsTVController::I;
        if (!group || !patterns || patterns->currentPatternsGroup() != group || !patterns->tableView)
            return false;
        const auto cells = patterns->tableView->visibleCells();
        return !cells.empty() && std::all_of(cells.begin(), cells.end(), [&](TableViewCell* c) {
            auto* p = dynamic_cast<PatternTVCell*>(c);
            return p && p->audioPatternSO() && p->audioPatternSO()->groupName == group->assetName;
        });
    }
    static int storedCells() {
        auto rows = DBSingleton::db().queryRows("SELECT COUNT(*) FROM Cell");
        return rows.empty() ? -1 : rows[0][0].asInt();
    }

    // The frame last drawn, read back from its PNG.
    std::shared_ptr<Image> drawnFrame() {
        const std::string path = (tmp->path / "frame.png").string();
        EXPECT_TRUE(Engine::instance().savePng(path));
        auto img = Image::load(path);
        EXPECT_TRUE(img);
        return img;
    }
    // The colour at a screen pixel (clamped into the image), opaque.
    static Color pixelAt(const Image& img, Vec2 screen) {
        const int x = std::clamp(static_cast<int>(screen.x), 0, img.width() - 1);
        const int y = std::clamp(static_cast<int>(screen.y), 0, img.height() - 1);
        const uint8_t* px = &img.pixels()[(static_cast<size_t>(y) * img.width() + x) * 4];
        return Color::rgba8(px[0], px[1], px[2]);
    }

    std::unique_ptr<test::TempDir> tmp;
    // Requests whose path contains `heldPath` wait until it changes (a download that spans as
    // many frames as a test needs); requests by path.
    void hold(const std::string& path) {
        std::lock_guard<std::mutex> lock(gateMutex);
        heldPath = path;
        gate.notify_all();
    }
    int requests(const std::string& path) {
        std::lock_guard<std::mutex> lock(gateMutex);
        return requestsOf[path];
    }
    // Before the server: its handlers use them until it stops.
    std::mutex gateMutex;
    std::condition_variable gate;
    std::string heldPath;
    std::map<std::string, int> requestsOf;
    test::TestHttpServer server;
    std::atomic<int> packRequests{0}, previewRequests{0};
    std::unique_ptr<test::AppHarness> app;
};

}  // namespace vz::test
