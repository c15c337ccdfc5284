// The main thread edits, seeks and swaps clips while another thread pulls blocks: the race
// detector's test (run under -DVZ_TSAN=ON), and a check that everything handed to the mixer
// comes back.
#include <atomic>
#include <random>
#include <thread>

#include "platform/audio/AudioTestKit.h"
#include "platform/audio/StreamingClip.h"
#include "platform/audio/Timeline.h"
#include "platform/core/Log.h"

using namespace vz::audiotest;

namespace {

TEST_F(EngineTest, MainThreadCommandsRaceFreeAgainstTheAudioThread) {
    Log::setEcho(false);
    Director* d = engine->createDirector("grid");
    std::vector<AudioSource*> rows;
    for (int r = 0; r < 15; ++r) rows.push_back(engine->createSource("row"));
    AudioSource* preview = engine->createSource("preview");
    std::vector<std::shared_ptr<const AudioClip>> clips;
    for (int i = 0; i < 6; ++i) clips.push_back(noiseClip(2000 + 700 * i, 1 + i % 2, 100 + i));
    // Weak pointers do not keep the clips alive, so at the end they show whether anything still
    // holds one.
    std::vector<std::weak_ptr<const AudioClip>> watch(clips.begin(), clips.end());

    std::atomic<bool> run{true};
    std::atomic<int64_t> blocks{0};
    std::thread audio([&] {
        while (run.load()) {
            // Stands in for the device callback: blocks are rendered back to back without pacing,
            // for as many overlaps with the main thread as possible.
            device->render(256);
            blocks.fetch_add(1);
        }
    });

    // The fixed seed repeats the same commands on each run; only their timing against the audio
    // thread varies.
    std::mt19937 rng(5);
    int ended = 0;
    d->addHandler(Director::Event::Stopped, [&](Director&) { ++ended; });
    for (int step = 0; step < 3000; ++step) {
        switch (rng() % 8) {
            case 0: {
                // A new timeline replaces the current one, often while it plays, so the old one
                // and its clips must be let go while blocks are being rendered.
                auto tl = std::make_shared<Timeline>();
                for (int r = 0; r < 15; ++r) {
                    tl->addTrack();
                    d->setBinding(r, rows[r]);
                    if (rng() % 2) tl->addClipAtFrame(r, clips[rng() % clips.size()], Frames(rng() % 20000));
                }
                d->setTimeline(tl);
                break;
            }
            case 1:
                // Clips start at frame 19999 at the latest and seeks go up to 24999, so they land
                // before, inside and after clips.
                d->setTimeFrames(Frames(rng() % 25000));
                break;
            case 2:
                d->isPlaying() ? d->pause() : (void)d->play();
                break;
            case 3:
                d->setWrapMode(rng() % 2 ? Director::WrapMode::Loop : Director::WrapMode::None);
                break;
            case 4:
                preview->setClip(clips[rng() % clips.size()]);
                preview->play();
                break;
            case 5:
                rows[rng() % 15]->setGain(static_cast<float>(rng() % 100) / 100.0f);
                break;
            case 6:
                d->setSpeed(rng() % 3 == 0 ? 1.5 : 1.0);
                break;
            case 7:
                (void)d->timeFrames();
                (void)preview->isPlaying();
                break;
        }
        engine->poll();
        if (step % 50 == 0) std::this_thread::yield();
    }
    // Drops the clips held by the preview source and the timeline while the audio thread still
    // runs, as it has to take part in the handover.
    preview->clear();
    d->setTimeline(nullptr);
    // Let the audio thread apply everything, then hand it all back.
    int64_t seen = blocks.load();
    while (blocks.load() < seen + 2) std::this_thread::yield();
    // Two more blocks were counted first. One may have begun before the last commands, but the
    // second began after them.
    run.store(false);
    audio.join();
    // One last poll after the join collects what the audio thread gave back in its final blocks;
    // nothing may be left waiting.
    engine->poll();
    EXPECT_EQ(engine->retiredCount(), 0u);
    // These are the test's own last references, so a clip that survives this is still held by the
    // engine.
    clips.clear();
    for (auto& w : watch) EXPECT_TRUE(w.expired());
    Log::setEcho(true);
}

}  // namespace
