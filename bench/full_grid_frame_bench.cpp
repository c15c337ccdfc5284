// One whole frame of the editor with every grid cell holding a one-bar tile (15 rows x 149
// columns = 2235 tiles) at 1080 x 1920 in the headless software renderer: input, component
// updates, tweens, routines, late updates (the view drag), culling and drawing, the song overview
// in the top bar included. A finger drags
// the view slowly back and forth, so the visible cells change from frame to frame. Prints
//   bench full-grid-frame: X ms      median over 600 frames (target 8 ms on one core)
// VZ_BENCH_PNG=FILE saves the frame halfway through, to compare the drawing before and after a
// change pixel by pixel.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/grid/DashGridRenderer.h"
#include "editor/grid/GridSceneBuilder.h"
#include "editor/grid/SongOverview.h"
#include "editor/grid/TrackList.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/tiles/TileBar.h"
#include "editor/tiles/TileLabel.h"
#include "palette/AudioPatternSO.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/services/Engine.h"

using namespace vz::platform;
namespace tl = orlenti::Vesmira::comp::TrackList;
using Clock = std::chrono::steady_clock;

namespace {

std::string fontFile() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        for (const char* name : {"Inter-Regular.otf", "DejaVuSans.ttf"}) {
            const auto f = dir / "assets" / "fonts" / name;
            if (std::filesystem::exists(f)) return f.string();
        }
    }
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

ImagePtr tileImage(int group) {
    const int w = 256, h = 128, r = 24;
    const uint8_t base[6][3] = {{236, 96, 88},  {244, 166, 72}, {132, 104, 240},
                                {72, 170, 236}, {72, 220, 170}, {232, 210, 80}};
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float cx = x < r ? r - 0.5f : x >= w - r ? w - r - 0.5f : static_cast<float>(x);
            const float cy = y < r ? r - 0.5f : y >= h - r ? h - r - 0.5f : static_cast<float>(y);
            const float d = std::hypot(x - cx, y - cy);
            const float cover = std::clamp(r - d + 0.5f, 0.f, 1.f);
            const float shade = 1.1f - 0.25f * static_cast<float>(y) / h;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::min(255.f, base[group % 6][c] * shade));
            p[3] = static_cast<uint8_t>(255 * cover);
        }
    return std::make_shared<Image>(w, h, std::move(px));
}

}  // namespace

int main() {
    Log::setEcho(false);
    const std::string font = fontFile();
    Renderer::setFontFiles(font, font);
    EngineConfig cfg;
    cfg.headless = true;
    cfg.width = 1080;
    cfg.height = 1920;
    Engine& engine = Engine::instance();
    if (!engine.init(cfg)) {
        std::fprintf(stderr, "cannot start the headless engine\n");
        return 1;
    }
    engine.setInputSink(Input::feed);
    engine.setInputUpdate(Input::update);

    tl::GridScene s = tl::GridSceneBuilder::build();
    tl::TrackList* grid = s.trackList;
    for (int i = 0; i < 5 && !grid->startupDone(); ++i) engine.frame();
    if (!grid->startupDone()) {
        std::fprintf(stderr, "the grid did not start\n");
        return 1;
    }
    grid->playPosition.setPackBarLength(1600);
    grid->headers.createColumnHeaders();
    grid->headers.showColumnHeaders(true);

    // Every cell holds a one-bar tile; groups share descriptors as the palette's do, each with a
    // tile image like the packs' (256 x 128, 24 px rounded corners, a vertical gradient).
    auto clip = AudioClip::fromSamples(std::vector<int16_t>(70560 * 2, 0), 2);
    std::vector<orlenti::Vesmira::Packs::AudioPatternSOPtr> patterns;
    for (int g = 0; g < 6; ++g) {
        auto p = std::make_shared<orlenti::Vesmira::Packs::AudioPatternSO>();
        p->audioClip = clip;
        p->groupName = "group" + std::to_string(g);
        p->patternMark = std::string(1, static_cast<char>('A' + g));
        p->numberInGroup = g;
        p->sprite = tileImage(g);
        patterns.push_back(p);
    }
    int tiles = 0;
    for (int row = 0; row <= grid->trackMaxRow; ++row) {
        for (int col = 0; col <= grid->trackMaxCol; ++col) {
            auto* t = grid->presenterTemplate.instantiate({0, 0, 0}, &grid->node());
            t->setAudioPattern(patterns[static_cast<size_t>((row + col) % patterns.size())]);
            grid->dragging.dropPatternLogic(t, Vec3i{col, row, 0}, false);
            ++tiles;
        }
    }

    // Breakdown runs: VZ_BENCH_SKIP holds any of "cells", "tiles", "labels", "ui", "overview".
    const std::string skip = std::getenv("VZ_BENCH_SKIP") ? std::getenv("VZ_BENCH_SKIP") : "";
    // The whole song in the top bar's lower band, as the editor has it.
    tl::SongOverview* overview = nullptr;
    if (skip.find("overview") == std::string::npos) {
        Node* n = Node::createUI(tl::SongOverview::NODE_NAME, s.topRectUI);
        n->rect.anchorMin = {0, 0};
        n->rect.anchorMax = {1, 0};
        n->rect.pivot = {0.5f, 0};
        n->rect.sizeDelta = {-56, 90};
        n->rect.anchoredPosition = {0, 10};
        overview = n->addComponent<tl::SongOverview>(*grid, *s.dragCamera);
    }
    if (skip.find("cells") != std::string::npos) grid->dashGridRenderer->setEnabled(false);
    if (skip.find("ui") != std::string::npos) s.canvas->setActive(false);
    for (auto* t : grid->allPresenters()) {
        if (skip.find("tiles") != std::string::npos) t->tileImage->setEnabled(false);
        if (skip.find("labels") != std::string::npos) {
            t->patternNameLabel->setEnabled(false);
            t->patternNumberLabel->setEnabled(false);
        }
    }

    // A finger on the grid drags the view left and right, 12 pixels per frame.
    Vec2 finger{540, 900};
    Input::fingerDown(0, finger);
    auto step = [&](int i) {
        finger.x += ((i / 120) % 2 == 0) ? -12.f : 12.f;
        Input::fingerMove(0, finger);
        engine.frame();
    };
    for (int i = 0; i < 60; ++i) step(i);

    std::vector<double> ms;
    ms.reserve(600);
    int drawnCells = 0, drawnItems = 0;
    for (int i = 0; i < 600; ++i) {
        const auto t0 = Clock::now();
        step(60 + i);
        if (i == 300 && std::getenv("VZ_BENCH_PNG")) engine.savePng(std::getenv("VZ_BENCH_PNG"));
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        drawnCells = std::max(drawnCells, grid->dashGridRenderer->lastDrawnCells());
        drawnItems = std::max(drawnItems, RenderSystem::lastWorldDrawCount());
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "tiles %d, at most %d cells and %d world drawables drawn per frame; p90 %.2f ms, max %.2f ms\n",
        tiles, drawnCells, drawnItems, ms[ms.size() * 9 / 10], ms.back());
    if (overview)
        std::printf("song overview: %d tiles shown, its picture made %d times\n", overview->tileCount(),
                    overview->pictureBuilds());
    std::printf("bench full-grid-frame: %.2f ms\n", ms[ms.size() / 2]);
    if (overview) {
        // The strip painted again in every frame: a tile grows by an eighth of a column a frame
        // (a take being recorded grows by that every 12 frames).
        auto* growing = grid->presenterAt({0, 0, 0});
        std::vector<double> grown;
        const int before = overview->pictureBuilds();
        for (int i = 0; i < 240 && growing; ++i) {
            growing->tileImage->size.x = grid->cellWidth() * (1 + (i % 60) / 8.f);
            const auto t0 = Clock::now();
            step(660 + i);
            grown.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::sort(grown.begin(), grown.end());
        if (!grown.empty())
            std::printf(
                "song overview painted again %d times in %zu frames; bench "
                "full-grid-frame-repainting-overview: "
                "%.2f ms\n",
                overview->pictureBuilds() - before, grown.size(), grown[grown.size() / 2]);
    }
    Input::fingerUp(0, finger);
    Scene::clear();  // the scene's images before the renderer
    engine.shutdown();
    return 0;
}
