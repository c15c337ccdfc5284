#pragma once
// The real app in-process on the headless backend against a content server on 127.0.0.1 that
// serves a content build (VZ_CONTENT_SMALL, which scripts/bench builds), with a finger that taps
// and drags the screen's elements by the names sessions use. For the benchmarks of the app as a
// user meets it (start, play after an edit).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/platform/net/TestHttpServer.h"
#include "../tests/support/AppHarness.h"
#include "appcore/BusyLocker.h"
#include "editor/screen/TrackListEditorMB.h"
#include "packs/AppContentCatalogue.h"
#include "packs/PackSelector.h"
#include "persistence/DBSingleton.h"
#include "platform/core/InputEvent.h"
#include "platform/core/Log.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/UIPopup.h"
#include "scenes/SessionScript.h"
#include "shell/App.h"

namespace vz::bench {

namespace fs = std::filesystem;

class BenchApp {
public:
    // The content build named by VZ_CONTENT_SMALL; empty when there is none.
    static fs::path content() {
        const char* dir = std::getenv("VZ_CONTENT_SMALL");
        if (!dir || !*dir || !fs::exists(fs::path(dir) / "remote" / "catalog.json")) return {};
        return dir;
    }
    // Serves `content`'s remote folder; the URL the app is given.
    std::string serve(const fs::path& content) {
        if (!serving_) {
            server_.server().set_mount_point("/remote", (content / "remote").string());
            if (!server_.start()) return {};
            serving_ = true;
        }
        return server_.url("remote/");
    }
    // Launches the app on `dataDir` (fresh: a first start) with `content`'s catalogue, against
    // `url`, or against this object's own server when it is empty.
    bool launch(const fs::path& content, const fs::path& dataDir, std::string url = {},
                bool headless = true) {
        platform::Log::setEcho(false);
        if (url.empty()) url = serve(content);
        if (url.empty()) return false;
        AppContentCatalogue::reset();
        app = std::make_unique<test::AppHarness>(dataDir.string(), url, (content / "app").string(), headless);
        return app->launched;
    }
    void close() {
        app.reset();
        AppContentCatalogue::reset();
    }
    static platform::Vec2 at(const std::vector<std::string>& target) {
        std::string why;
        auto p = scenes::SessionScript::resolve(target, why);
        if (!p) std::fprintf(stderr, "no target: %s\n", why.c_str());
        return p.value_or(platform::Vec2{-100, -100});
    }
    static platform::Vec2 at(const std::string& path) { return at(std::vector<std::string>{"\"" + path}); }
    static void finger(platform::InputEvent::Type t, platform::Vec2 p) {
        platform::Engine::instance().inject({t, 0, p, {}});
    }
    // Down, two frames, up; the up is handled by the next frame, which this leaves to the caller.
    void tapDownAndUp(platform::Vec2 p) {
        finger(platform::InputEvent::Type::FingerDown, p);
        app->frames(2);
        finger(platform::InputEvent::Type::FingerUp, p);
    }
    void tap(platform::Vec2 p) {
        tapDownAndUp(p);
        app->frames(1);
    }
    // Holds the palette cell until it lets go of a tile, drags that to the grid cell, lets go.
    void dragToCell(const std::string& from, int col, int row) {
        const platform::Vec2 a = at(from);
        finger(platform::InputEvent::Type::FingerDown, a);
        app->frames(30);
        const platform::Vec2 b = at({"cell", std::to_string(col), std::to_string(row)});
        for (int k = 1; k <= 20; ++k) {
            finger(platform::InputEvent::Type::FingerMove, a + (b - a) * (k / 20.f));
            app->frames(1);
        }
        finger(platform::InputEvent::Type::FingerUp, b);
        app->frames(2);
    }
    // The catalogue is up and nothing holds the screen.
    static bool onCatalogue() {
        auto* e = comp::TrackListEditorMB::I;
        return e && DBSingleton::I && DBSingleton::I->initialized && !BusyLocker::isBusy() &&
               e->packChoice().isChoosingPack() && !e->packChoice().packSelectorViewIsBusy() && App::I &&
               App::I->packSelector && App::I->packSelector->isReady();
    }
    // The catalogue's first card takes a tap: the catalogue is up and nothing covers the card.
    static bool catalogueInteractive() {
        std::string why;
        return onCatalogue() && platform::Node::findByPath("GenreCell 0/PackInfoCell 0/Card") &&
               scenes::SessionScript::takesTouch({"\"GenreCell 0/PackInfoCell 0/Card"}, why);
    }
    // The first start's tutorial dialog is up and settled.
    static bool tutorialShown() {
        platform::UIPopup* d = platform::PopupManager::get("FirstTutorialDialog");
        return d && d->isVisible() && !d->isAnimating() && !BusyLocker::isBusy();
    }

    std::unique_ptr<test::AppHarness> app;

private:
    test::TestHttpServer server_;
    bool serving_ = false;
};

}  // namespace vz::bench
