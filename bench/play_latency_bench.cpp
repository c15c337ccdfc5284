// Play after an edit, in the real app headless against a local content server: a tile dropped on
// the paused grid through the palette, then a tap on Play; the figure is the number of frames from
// the frame that handles the tap to the frame whose block of the final mix first sounds (0: that
// same frame), over the real audio path (mixer, headless device pulled once per frame). The grid
// holds a tile at its first column, so sound is due at once. Prints
//   bench play-latency-after-edit: N frames   median of 21 presses (target 2)
//   busy frames after the presses: N          frames that ended with the screen busy-locked
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchApp.h"
#include "editor/grid/TrackList.h"
#include "persistence/CompositionPersistor.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/FinalMixTap.h"

using namespace vz;
using namespace vz::platform;
namespace tl = orlenti::Vesmira::comp::TrackList;

namespace {

// Counts the final mix's blocks and notes the first that is not silent.
class LoudBlock : public FinalMixTap {
public:
    void onFinalMix(const float* samples, int frames, int channels) override {
        const int64_t block = blocks.fetch_add(1, std::memory_order_relaxed);
        if (firstLoud.load(std::memory_order_relaxed) >= 0) return;
        for (int i = 0; i < frames * channels; ++i)
            if (std::fabs(samples[i]) > 1e-4f) {
                firstLoud.store(block, std::memory_order_relaxed);
                return;
            }
    }
    std::atomic<int64_t> blocks{0}, firstLoud{-1};
};

bool tileInColumn(int col) {
    auto* cp = comp::TrackListEditorMB::I ? comp::TrackListEditorMB::I->cp : nullptr;
    for (int r = 0; cp && r < 15; ++r)
        if (cp->getPresenterAtGridXY(col, r)) return true;
    return false;
}

}  // namespace

int main() {
    const auto content = bench::BenchApp::content();
    if (content.empty()) {
        std::fprintf(stderr, "VZ_CONTENT_SMALL does not name a content build\n");
        return 1;
    }
    test::TempDir tmp("play_latency_bench");
    bench::BenchApp b;
    if (!b.launch(content, tmp.path / "data")) return 1;
    // The first start opens the tutorial pack in the editor; its dialog closed, the grid is ours.
    if (!b.app->until(bench::BenchApp::tutorialShown, 3000)) {
        std::fprintf(stderr, "the first start showed no tutorial dialog\n");
        return 1;
    }
    b.app->frames(2);
    b.tap(bench::BenchApp::at("FirstTutorialDialog/Step2Button"));
    b.app->frames(30);
    // Back to the catalogue, and the first card's pack opened from there.
    b.tap(bench::BenchApp::at("PackButton"));
    if (!b.app->until(bench::BenchApp::onCatalogue, 600)) {
        std::fprintf(stderr, "the catalogue did not come back\n");
        return 1;
    }
    b.app->frames(2);
    b.tap(bench::BenchApp::at("GenreCell 0/PackInfoCell 0"));
    tl::TrackList* grid = nullptr;
    b.app->until(
        [&] {
            auto* e = comp::TrackListEditorMB::I;
            grid = tl::TrackList::I;
            return e && !e->packChoice().isChoosingPack() && !BusyLocker::isBusy() && grid &&
                   grid->startupDone() && !e->cp->isRestoring();
        },
        3000);
    b.app->frames(30);
    if (!grid || !grid->startupDone()) {
        std::fprintf(stderr, "the editor did not open\n");
        return 1;
    }
    // Rows in the editor's first view.
    for (int row = 10; row > 6 && !tileInColumn(0); --row) b.dragToCell("PatternsTV/Cell 0", 0, row);
    if (!tileInColumn(0)) {
        std::fprintf(stderr, "no tile landed in the first column\n");
        return 1;
    }

    LoudBlock tap;
    AudioEngine& audio = Engine::instance().audio();
    audio.setFinalMixTap(&tap);
    const Vec2 play = bench::BenchApp::at("PlayPauseButton");
    std::vector<int> latency;
    int busyFrames = 0, unchanged = 0;
    // Drops over the cells in view until 21 of them changed the grid (one on a taken cell does not).
    for (int drop = 0; latency.size() < 21 && drop < 49; ++drop) {
        grid->transport.Stop();
        b.dragToCell("PatternsTV/Cell 0", 1 + drop % 7, 13 - drop / 7);
        if (!grid->persistor() || !grid->persistor()->trackListWasChanged()) {
            ++unchanged;
            continue;
        }
        b.app->frames(10);
        grid->transport.Stop();
        b.app->frames(2);
        b.tapDownAndUp(play);
        tap.firstLoud.store(-1);
        const int64_t from = tap.blocks.load();
        int frames = -1;
        for (int k = 0; k < 120; ++k) {
            b.app->frames(1);
            if (BusyLocker::isBusy()) ++busyFrames;
            if (const int64_t loud = tap.firstLoud.load(); loud >= from) {
                frames = static_cast<int>(loud - from);
                break;
            }
        }
        if (frames < 0) {
            std::fprintf(stderr, "drop %d: no sound within 120 frames\n", drop);
            return 1;
        }
        latency.push_back(frames);
        b.app->frames(5);
        b.tap(play);  // pause
        b.app->frames(3);
    }
    audio.clearFinalMixTap();
    if (unchanged > 0) std::printf("%d of the drops changed nothing on the grid\n", unchanged);
    if (latency.size() < 21) {
        std::fprintf(stderr, "only %zu drops changed the grid\n", latency.size());
        return 1;
    }
    std::vector<int> sorted = latency;
    std::sort(sorted.begin(), sorted.end());
    std::printf("presses: %zu, fastest %d, slowest %d frames\n", sorted.size(), sorted.front(),
                sorted.back());
    std::printf("bench play-latency-after-edit: %d frames\n", sorted[sorted.size() / 2]);
    std::printf("busy frames after the presses: %d\n", busyFrames);
    b.close();
    return 0;
}
