// Mixer cost with the whole grid busy: 15 rows, each with 4-bar loops starting every 2 bars, so
// every row always has two overlapping clips. Prints
//   bench mixer-realtime-factor: X x     audio seconds mixed per second of one core
//   bench mixer-worst-callback: X %      slowest 512-frame block over 10 minutes of playback
//                                        with an edit (timeline rebuild) and a seek every second,
//                                        as a share of the block's 11.6 ms budget
//   bench mixer-realtime-factor-compact: X x   the same with the loops held compact, as a
//                                              pack's are
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Timeline.h"
#include "platform/audio/headless/HeadlessAudioDevice.h"

using namespace vz::platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 15;
constexpr int kCols = 149;
constexpr int kBlock = 512;
const int64_t kBar = std::llround(1.6 * 44100);

bool g_compact = false;

std::shared_ptr<const AudioClip> loop(int64_t frames, uint32_t seed) {
    std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
    std::mt19937 rng(seed);
    for (auto& v : s) v = static_cast<int16_t>(static_cast<int>(rng() % 4001) - 2000);
    auto clip = AudioClip::fromSamples(std::move(s), 2);
    return g_compact ? AudioClip::compactCopy(clip) : clip;
}

struct Grid {
    AudioEngine engine{std::make_unique<HeadlessAudioDevice>()};
    HeadlessAudioDevice* device = nullptr;
    Director* director = nullptr;
    std::vector<AudioSource*> rows;
    std::vector<std::shared_ptr<const AudioClip>> clips;

    Grid() {
        device = static_cast<HeadlessAudioDevice*>(&engine.device());
        engine.start();
        director = engine.createDirector("grid");
        for (int r = 0; r < kRows; ++r) {
            rows.push_back(engine.createSource("row"));
            rows.back()->setGain(0.3f);
            director->setBinding(r, rows.back());
            clips.push_back(loop(4 * kBar, static_cast<uint32_t>(r + 1)));
        }
        director->setWrapMode(Director::WrapMode::Loop);
    }

    // The grid as a timeline; `shift` moves one row's tiles by a bar (an edit).
    std::shared_ptr<Timeline> build(int shiftedRow) const {
        auto tl = std::make_shared<Timeline>();
        for (int r = 0; r < kRows; ++r) {
            tl->addTrack();
            int first = r == shiftedRow ? 1 : 0;
            for (int c = first; c + 4 <= kCols; c += 2) tl->addClipAtFrame(r, clips[r], Frames(c * kBar));
        }
        tl->setFixedDuration(Frames(kCols * kBar));
        return tl;
    }
};

double realtimeFactor() {
    Grid g;
    g.director->setTimeline(g.build(-1));
    g.director->setTimeFrames(Frames(10 * kBar));
    g.director->play();
    const int64_t frames = 300LL * 44100;  // five minutes of audio per run
    std::vector<float> out(kBlock * 2);
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        auto t0 = Clock::now();
        for (int64_t done = 0; done < frames; done += kBlock) g.device->renderInto(out.data(), kBlock);
        double secs = std::chrono::duration<double>(Clock::now() - t0).count();
        best = std::max(best, (frames / 44100.0) / secs);
        g.engine.poll();
    }
    return best;
}

double worstCallbackPercent(double* p99) {
    Grid g;
    g.director->setTimeline(g.build(-1));
    g.director->play();
    std::mt19937 rng(42);
    const int64_t total = 600LL * 44100;  // ten minutes
    std::vector<float> out(kBlock * 2);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(total / kBlock) + 1);
    int64_t nextEdit = 44100;
    for (int64_t done = 0; done < total; done += kBlock) {
        if (done >= nextEdit) {
            // Main-thread work between blocks, as the frame loop does it.
            g.director->setTimeline(g.build(static_cast<int>(rng() % kRows)));
            g.director->setTimeFrames(Frames(static_cast<int64_t>(rng() % (kCols * kBar))));
            nextEdit += 44100;
        }
        auto t0 = Clock::now();
        g.device->renderInto(out.data(), kBlock);
        times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        g.engine.poll();
    }
    const double budget = static_cast<double>(kBlock) / 44100.0;
    std::sort(times.begin(), times.end());
    *p99 = times[times.size() * 99 / 100] / budget * 100.0;
    return times.back() / budget * 100.0;
}

}  // namespace

int main() {
    double factor = realtimeFactor();
    double p99 = 0;
    double worst = worstCallbackPercent(&p99);
    g_compact = true;
    double compactFactor = realtimeFactor();
    std::printf("mixer: %d rows x 2 overlapping 4-bar loops, %d-frame blocks; p99 block %.3f %% of budget\n",
                kRows, kBlock, p99);
    std::printf("bench mixer-realtime-factor: %.0f x\n", factor);
    std::printf("bench mixer-worst-callback: %.2f %%\n", worst);
    std::printf("bench mixer-realtime-factor-compact: %.0f x\n", compactFactor);
    return 0;
}
