// Building the playback timeline from a full grid (15 rows x 149 one-bar tiles = 2235 clips) the
// way the transport does it: every row's track and clips and the hand-over to the player in the
// frame of the press, under the busy lock. That frame must stay far below a 60 fps frame: past
// 2 ms the bench says so (the build would then be worth spreading again). Prints
//   bench timeline-build-worst-frame: X ms   slowest frame of a build, worst of 20 builds
//   bench timeline-build-total: X ms         a whole build, median of 20 builds
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editor/grid/GridSceneBuilder.h"
#include "editor/grid/TrackList.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "palette/AudioPatternSO.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Director.h"
#include "platform/audio/Timeline.h"
#include "platform/core/Log.h"
#include "platform/loop/Routine.h"
#include "platform/loop/Time.h"
#include "platform/services/Engine.h"

using namespace vz::platform;
namespace tl = orlenti::Vesmira::comp::TrackList;
using Clock = std::chrono::steady_clock;

int main() {
    Log::setEcho(false);
    EngineConfig cfg;
    cfg.headless = true;
    cfg.width = 1080;
    cfg.height = 1920;
    Engine& engine = Engine::instance();
    if (!engine.init(cfg)) {
        std::fprintf(stderr, "cannot start the headless engine\n");
        return 1;
    }
    tl::GridScene s = tl::GridSceneBuilder::build();
    tl::TrackList* grid = s.trackList;
    for (int i = 0; i < 5 && !grid->startupDone(); ++i) engine.frame();
    if (!grid->startupDone()) {
        std::fprintf(stderr, "the grid did not start\n");
        return 1;
    }
    grid->playPosition.setPackBarLength(1600);
    AudioEngine& audio = engine.audio();
    grid->transport.myDirector = audio.createDirector("grid");
    for (int r = 0; r < 15; ++r)
        grid->transport.audioSources.push_back(audio.createSource("row " + std::to_string(r)));

    auto clip = AudioClip::fromSamples(std::vector<int16_t>(70560 * 2, 0), 2);
    auto pattern = std::make_shared<orlenti::Vesmira::Packs::AudioPatternSO>();
    pattern->audioClip = clip;
    pattern->patternMark = "A";
    for (int row = 0; row <= grid->trackMaxRow; ++row)
        for (int col = 0; col <= grid->trackMaxCol; ++col) {
            auto* t = grid->presenterTemplate.instantiate({0, 0, 0}, &grid->node());
            t->setAudioPattern(pattern);
            grid->dragging.dropPatternLogic(t, Vec3i{col, row, 0}, false);
        }

    double worst = 0;
    std::vector<double> totals;
    size_t clips = 0;
    int frames = 0;
    for (int build = 0; build < 20; ++build) {
        Routine r = grid->transport.regenarateTimelineRoutine(false);
        double total = 0;
        frames = 0;
        while (!r.done()) {
            Time::beginFrame(1.f / 60);
            const auto t0 = Clock::now();
            r.step();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
        }
        totals.push_back(total);
        audio.poll();  // frees the timeline plans the mixer handed back
        clips =
            grid->transport.myDirector->timeline() ? grid->transport.myDirector->timeline()->clipCount() : 0;
    }
    std::sort(totals.begin(), totals.end());
    std::printf("%zu clips, %d frames per build\n", clips, frames);
    std::printf("bench timeline-build-worst-frame: %.3f ms\n", worst);
    std::printf("bench timeline-build-total: %.3f ms\n", totals[totals.size() / 2]);
    if (worst > 2.0)
        std::printf("warning: a full grid's build took %.3f ms in one frame, more than 2 ms\n", worst);
    return 0;
}
