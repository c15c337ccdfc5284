#pragma once
// The grid world as the app builds it (camera, grid, marker, headers, popups, a top bar and a
// bottom panel), a real database with an opened pack, and fingers stepped frame by frame on a
// 1080 x 1920 screen.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/camera/TLDragCamera.h"
#include "editor/grid/GridSceneBuilder.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/ClearTrackListConfirmationPopupMB.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/tiles/PatternPopup.h"
#include "editor/tiles/TileBar.h"
#include "editor/tiles/TileLabel.h"
#include "palette/AudioPatternSO.h"
#include "palette/PackInfo.h"
#include "palette/PatternsScroller.h"
#include "persistence/Cell.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/DbFixture.h"
#include "persistence/Pattern.h"
#include "platform/audio/AudioClip.h"
#include "platform/grid/BoxCollider2D.h"
#include "platform/grid/CellGrid.h"
#include "platform/input/Input.h"
#include "platform/input/Selectable.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UIPopup.h"

namespace editortest {

using namespace vz::platform;
namespace tl = orlenti::Vesmira::comp::TrackList;
namespace Packs = orlenti::Vesmira::Packs;
using Tile = tl::AudioPatternTilePresenter05f;

// Records what the grid asks of the palette's scrolling.
struct ScrollerSpy : tl::PatternsScroller {
    bool enabled = true;
    int disables = 0, enables = 0;
    void enableScrolling() override {
        enabled = true;
        ++enables;
    }
    void disableScrolling() override {
        enabled = false;
        ++disables;
    }
};

struct EditorFixture : DbFixture {
    static constexpr int kBarMs = 2000;
    static constexpr float kDt = 1.f / 60;

    vz::so::PackInfo pack;
    tl::GridScene s;
    tl::TrackList* grid = nullptr;
    vz::comp::CompositionPersistor* cp = nullptr;
    ScrollerSpy scroller;
    // Loop length in bars of each group of the test pack.
    std::map<std::string, float> barsOfGroup{{"pk_one", 1}, {"pk_two", 2}, {"pk_three", 3}, {"pk_four", 4}};
    std::map<float, std::shared_ptr<const AudioClip>> clips;

    void SetUp() override {
        DbFixture::SetUp();
        Input::reset();
        Input::settings() = InputSettings{};
        Tweens::clear();
        RenderSystem::fitCanvas(1080, 1920);
        startDb();
        pack.packName = "pk";
        pack.groupNames = {"pk_one", "pk_two", "pk_three", "pk_four"};
        pack.patternsCountInGroup = {3, 3, 3, 3};
        framesToFinish(dbs->prepareDBForPackRoutine(pack));

        s = tl::GridSceneBuilder::build();
        RenderSystem::fitCanvas(1080, 1920);  // the camera takes the screen size
        grid = s.trackList;
        cp = s.editor->cp;
        grid->dragging.patternsScroller = &scroller;
        grid->createPatternSO = [this](const std::string& group, int n) { return pattern(group, n); };
        s.editor->packChoice().storeCurrentPackInfo(&pack);
        for (int i = 0; i < 10 && !grid->startupDone(); ++i) frame();
        EXPECT_TRUE(grid->startupDone());
        grid->playPosition.setPackBarLength(kBarMs);
        cp->prepareORM();
        for (int i = 0; i < 60 && cp->isRestoring(); ++i) frame();
        EXPECT_EQ(cp->tracks.size(), 15u);
    }
    void TearDown() override {
        Input::reset();
        Tweens::clear();
        DbFixture::TearDown();
    }

    // One frame in the engine's order.
    static void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Time::beginFrame(kDt);
            Input::update();
            Scene::updatePass();
            Tweens::update();
            RoutineScheduler::main().tick();
            Scene::lateUpdatePass();
            Scene::flushDestroyed();
        }
    }

    // Steps frames until a routine that waits on a worker thread has ended (bounded by the
    // wall clock: the worker runs in real time, the frames do not).
    static void runUntilDone(RoutineId id) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (RoutineScheduler::main().isRunning(id) && std::chrono::steady_clock::now() < end) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(RoutineScheduler::main().isRunning(id));
    }

    std::shared_ptr<const AudioClip> silence(float seconds) {
        auto& c = clips[seconds];
        if (!c) {
            const auto frames = static_cast<size_t>(seconds * 44100 + 0.5f);
            c = AudioClip::fromSamples(std::vector<int16_t>(frames * 2, 0), 2);
        }
        return c;
    }
    // A palette pattern of the test pack, with its database ID.
    Packs::AudioPatternSOPtr pattern(const std::string& group, int n) {
        auto it = barsOfGroup.find(group);
        if (it == barsOfGroup.end()) return nullptr;
        auto p = std::make_shared<Packs::AudioPatternSO>();
        p->audioClip = silence(it->second * kBarMs / 1000.f);
        p->packName = pack.packName;
        p->groupName = group;
        p->numberInGroup = n;
        p->patternMark = group.substr(3, 1);
        const auto row = vz::orm::Pattern::getPattern(pack.packName, group, n);
        p->patternID = row ? row->ID : 0;
        return p;
    }
    // A tile placed by the user at (col, row): stored and registered.
    Tile* place(const std::string& group, int col, int row, int n = 0) {
        Tile* t = grid->presenterTemplate.instantiate({0, 0, 0}, &grid->node());
        t->setAudioPattern(pattern(group, n));
        grid->dragging.dropPatternLogic(t, Vec3i{col, row, 0}, true);
        return t;
    }

    Camera& cam() { return *s.camera; }
    Vec3 camPos() { return s.cameraNode->worldPosition(); }
    void setCamX(float x) {
        Vec3 p = camPos();
        p.x = x;
        s.cameraNode->setWorldPosition(p);
    }
    void setCamY(float y) {
        Vec3 p = camPos();
        p.y = y;
        s.cameraNode->setWorldPosition(p);
    }
    float markerX() { return s.indicator->worldPosition().x; }
    Vec2 screenOf(Vec2 world) { return cam().worldToScreen(world); }
    Vec2 screenOfCell(int col, int row) {
        return screenOf(grid->dashGrid->getCellCenterWorld({col, row, 0}).xy());
    }
    // Shows cell (col, row) near the middle of the view.
    void look(int col, int row) {
        const Vec3 c = grid->dashGrid->getCellCenterWorld({col, row, 0});
        s.cameraNode->setWorldPosition(grid->camera.getCameraClampedPosition({c.x, c.y, camPos().z}));
    }

    // Fingers.
    void down(int f, Vec2 p) { Input::fingerDown(f, p); }
    void move(int f, Vec2 p) { Input::fingerMove(f, p); }
    void up(int f, Vec2 p) { Input::fingerUp(f, p); }
    // Moves a finger in `steps` frames from a to b.
    void glide(int f, Vec2 a, Vec2 b, int steps) {
        for (int i = 1; i <= steps; ++i) {
            move(f, a + (b - a) * (static_cast<float>(i) / steps));
            frame();
        }
    }
    void tap(int f, Vec2 p) {
        down(f, p);
        frame(3);
        up(f, p);
        frame();
    }
    // Touches down and keeps still until the hold has fired.
    void hold(int f, Vec2 p) {
        down(f, p);
        frame(30);
    }
    // A palette drag: a held palette cell hands the finger to the grid.
    Tile* dragFromPalette(int f, const std::string& group, Vec2 screen) {
        down(f, screen);
        frame(30);
        Finger* finger = Input::finger(f);
        EXPECT_NE(finger, nullptr);
        auto p = pattern(group, 0);
        return grid->dragging.CreateNewPatternInTrackList(p, p->numberInGroupText(), p->patternMark, *finger);
    }
    // Where a palette tile's finger must be so that the tile's own position lies at the centre
    // of (col, row): the tile shows up left of and above the finger.
    Vec2 fingerForPaletteTile(const std::string& group, int col, int row) {
        const float w = barsOfGroup[group] * 0.25f;
        const Vec3 c = grid->dashGrid->getCellCenterWorld({col, row, 0});
        return screenOf({c.x + w, c.y - 1});
    }

    int cellsAt(int x, int y) {
        return count("SELECT COUNT(1) FROM Cell WHERE trackID = ? AND colNumber = ?", {cp->tracks[y].ID, x});
    }
    int cellsOfComposition() {
        return count("SELECT COUNT(1) FROM Cell c JOIN Track t ON c.trackID = t.ID WHERE t.compositionID = ?",
                     {cp->composition.ID});
    }
    size_t liveTiles() { return grid->allPresenters().size(); }
};

}  // namespace editortest
