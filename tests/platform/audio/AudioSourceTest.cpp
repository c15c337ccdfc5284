// Outputs: one clip once, gain, the hand-back of replaced clips, the final-mix tap, the meter.
#include <atomic>
#include <cmath>
#include <thread>

#include "platform/audio/AudioTestKit.h"
#include "platform/audio/RmsMeter.h"
#include "platform/audio/Timeline.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"

using namespace vz::audiotest;

namespace {

// The engine is built and started in the base constructor, so it already exists when SetUp asks it
// for a source.
class AudioSourceTest : public EngineTest {
protected:
    void SetUp() override { source = engine->createSource("preview"); }
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, PlaysTheClipOnceFromItsStart) {
    auto clip = noiseClip(2000, 1, 11);
    source->setGain(0.5f);
    // Loading a clip does not start it; playback begins with play().
    ASSERT_TRUE(source->setClip(clip));
    EXPECT_FALSE(source->isPlaying());
    ASSERT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());
    // The clip has 2000 frames. This pull takes 1500 of them, and the next one gets the last 500
    // followed by 1000 frames of silence.
    auto out = pull(1500, 500);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->timeFrames(), Frames(1500));
    auto rest = pull(1500, 500);
    EXPECT_FALSE(source->isPlaying());
    out.insert(out.end(), rest.begin(), rest.end());
    // Output frames 0 to 1999 must equal the clip at half gain. From 2000 on the map returns -1,
    // which expectMix takes as silence.
    expectMix(out, {{clip, 0, 0.5f}}, [](int64_t i) { return i < 2000 ? i : -1; });

    // Again from the start.
    ASSERT_TRUE(source->play());
    auto again = pull(2000, 500);
    expectMix(again, {{clip, 0, 0.5f}}, [](int64_t i) { return i; });
}

TEST_F(AudioSourceTest, StopAndReplaceEndPlaybackAtTheNextBlock) {
    auto a = noiseClip(5000, 2, 12), b = noiseClip(5000, 2, 13);
    source->setClip(a);
    source->play();
    auto first = pull(1000, 1000);
    source->setClip(b);  // stops: a new clip needs a new play
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip(), b);
    auto gap = pull(1000, 1000);
    // Both commands are queued before the next block is rendered, so the stop wins and nothing of
    // the clip is heard.
    source->play();
    source->stop();
    auto none = pull(1000, 1000);
    expectMix(first, {{a, 0}}, [](int64_t i) { return i; });
    expectMix(gap, {}, [](int64_t) { return -1; });
    expectMix(none, {}, [](int64_t) { return -1; });
    source->clear();
    EXPECT_FALSE(source->play());  // nothing loaded
}

TEST_F(AudioSourceTest, ReplacedObjectsAreFreedByThePollAfterTheMixerLetGo) {
    auto clip = noiseClip(5000, 2, 14);
    // Observes the clip without keeping it alive, so expired() tells exactly when the last owner
    // has let go.
    std::weak_ptr<const AudioClip> watch = clip;
    source->setClip(clip);
    source->play();
    clip.reset();
    // Renders directly instead of through pull(), which would poll after the block and blur the
    // steps this test separates. The mixer picks up the first clip here.
    device->render(512);
    source->setClip(noiseClip(100, 2, 15));
    engine->poll();  // the mixer has not applied the replacement yet: must stay alive
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(engine->retiredCount(), 1u);
    // Now the mixer applies the replacement and hands the old clip back. Freeing it is left to the
    // poll, so that the audio thread never releases memory.
    device->render(512);
    EXPECT_FALSE(watch.expired());  // not freed by the audio side
    engine->poll();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(engine->retiredCount(), 0u);
}

TEST_F(AudioSourceTest, TimelineTracksAndTheSourceSumAndAreLimited) {
    Director* d = engine->createDirector("grid");
    // 2000 samples in two channels make 1000 frames, exactly what is pulled below, so both copies
    // overlap in the whole output.
    auto loud = AudioClip::fromSamples(std::vector<int16_t>(2000, 30000), 2);
    auto tl = std::make_shared<Timeline>();
    tl->addTrack();
    tl->addClipAtFrame(0, loud, Frames(0));
    // Track 0 plays through the same source that also plays the clip by itself, so the two have to
    // add up.
    d->setBinding(0, source);
    d->setTimeline(tl);
    source->setClip(loud);
    source->play();
    d->play();
    auto out = pull(1000);
    for (float v : out) ASSERT_EQ(v, 1.0f);  // 2 x 0.9155 limited to 1
}

TEST_F(AudioSourceTest, AFullQueueFailsInsteadOfBlocking) {
    Log::setEcho(false);
    engine->createDirector("d");
    auto clip = noiseClip(10, 2, 16);
    int accepted = 0;
    // Nothing renders during the loop, so the queue is not drained and acceptance ends at its
    // capacity. The loop count has to stay above that capacity for the test to mean anything.
    for (int i = 0; i < 5000; ++i) accepted += source->setClip(clip) ? 1 : 0;
    EXPECT_EQ(accepted, static_cast<int>(Mixer::kQueueCapacity));
    // One frame is enough: the mixer empties its queue at the start of a block, whatever the
    // block's size.
    device->render(1);
    engine->poll();
    EXPECT_TRUE(source->setClip(clip));
    Log::setEcho(true);
}

// Records what it is given and checks it is never called once it was detached.
class RecordingTap : public FinalMixTap {
public:
    // Runs on whichever thread renders. The call count rises last, so a thread that sees it above
    // zero knows that a block has been stored.
    void onFinalMix(const float* samples, int frames, int channels) override {
        if (closed.load()) raced.store(true);
        received.insert(received.end(), samples, samples + frames * channels);
        calls.fetch_add(1);
    }
    // Has no lock, so read it only after the tap is cleared or when rendering happens on the
    // reading thread.
    std::vector<float> received;
    std::atomic<bool> closed{false}, raced{false};
    std::atomic<int> calls{0};
};

TEST_F(AudioSourceTest, FinalMixTapGetsEveryBlockAsMixed) {
    auto clip = noiseClip(3000, 2, 17);
    source->setClip(clip);
    source->play();
    RecordingTap tap;
    engine->setFinalMixTap(&tap);
    // 3000 frames in blocks of 512 are five full blocks and one of 440, hence the six calls
    // expected below.
    auto out = pull(3000, 512);
    engine->clearFinalMixTap();
    // This block is rendered after the tap was cleared and must not show up in what the tap
    // received.
    pull(512);
    EXPECT_EQ(tap.received, out);
    EXPECT_EQ(tap.calls.load(), 6);
    EXPECT_EQ(engine->outputSampleRate(), 44100);
}

TEST_F(AudioSourceTest, ClearingTheTapNeverRacesABlock) {
    std::atomic<bool> run{true};
    std::thread audio([&] {
        while (run.load()) device->render(64);
    });
    // Each round puts a new tap on the stack and destroys it at the end, so clearFinalMixTap must
    // not return while a callback is still running.
    for (int i = 0; i < 200; ++i) {
        RecordingTap tap;
        engine->setFinalMixTap(&tap);
        while (tap.calls.load() == 0) std::this_thread::yield();
        engine->clearFinalMixTap();
        // From here on a late callback would set raced, and the yield below gives the audio thread
        // a chance to make one.
        tap.closed.store(true);  // the recorder would close its file here
        std::this_thread::yield();
        EXPECT_FALSE(tap.raced.load());
    }
    // The thread uses run and the device by reference, so it has to be joined before either goes
    // away.
    run.store(false);
    audio.join();
}

TEST(RmsMeterTest, MeasuresTheLastSecondOnly) {
    RmsMeter meter(44100);
    // 735 stereo frames; 60 such blocks make 44100 frames, the one second the meter covers.
    std::vector<float> block(735 * 2);
    for (int f = 0; f < 60; ++f) {  // one second of a 0.5 sine
        for (int i = 0; i < 735; ++i)
            block[i * 2] = block[i * 2 + 1] = 0.5f * std::sin(2 * M_PI * 441 * (f * 735 + i) / 44100.0);
        meter.add(block.data(), 735);
    }
    EXPECT_NEAR(meter.rms(), 0.5 / std::sqrt(2.0), 1e-4);
    std::fill(block.begin(), block.end(), 0.0f);
    for (int f = 0; f < 30; ++f) meter.add(block.data(), 735);
    // With half the window silent the mean square halves, so the RMS falls by the square root of
    // two, from about 0.354 to 0.25.
    EXPECT_NEAR(meter.rms(), 0.5 / std::sqrt(2.0) / std::sqrt(2.0), 1e-3);  // half the window silent
    for (int f = 0; f < 30; ++f) meter.add(block.data(), 735);
    EXPECT_NEAR(meter.rms(), 0.0, 1e-6);
}

TEST_F(AudioSourceTest, DeviceReportsTheRmsOfWhatItRendered) {
    std::vector<int16_t> square(44100 * 2);
    // The sign flips every 200 samples, or 100 stereo frames, but the magnitude is always 8192 /
    // 32768 = 0.25, so the RMS is 0.25 as well.
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 200) % 2 ? 8192 : -8192;
    source->setClip(AudioClip::fromSamples(square, 2));
    source->play();
    pull(44100);
    EXPECT_NEAR(engine->lastSecondRms(), 0.25, 1e-5);
}

}  // namespace

// Slots the mixer did not hand out and commands outside what it can hold are a caller's mistake,
// caught on the main thread before they reach the audio thread (where the checks are on).
TEST(MixerContract, UnallocatedSlotsAndOutOfRangeCommandsAreCaught) {
    if (!kAssertsActive) GTEST_SKIP() << "VZ_ASSERT is compiled out of this build";
    // The threadsafe style runs the dying statement in a freshly started copy of the test program,
    // so threads of this process cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto m = std::make_unique<Mixer>();
    const int s = m->allocateSource();
    m->source(s).gain.store(0.5f);
    // Only slot s has been allocated, so its neighbour must be refused. The death happens in a
    // child process, and the mixer here stays usable.
    EXPECT_DEATH((void)m->source(s + 1), "allocateSource did not hand out");
    EXPECT_DEATH((void)m->director(0), "allocateDirector did not hand out");
    MixerCommand play;
    play.op = MixerCommand::Op::DirectorPlay;
    EXPECT_DEATH(m->push(play), "not allocated for its kind");

    MixerCommand seek;
    seek.op = MixerCommand::Op::DirectorSeek;
    // The slot is valid this time, so the negative position is the one thing left that can trip
    // the check.
    seek.slot = static_cast<uint16_t>(m->allocateDirector());
    seek.frames = -1;
    EXPECT_DEATH(m->push(seek), "seek command is outside");
    // The same command with a position in range must pass, which shows that the check does not
    // refuse seeks in general.
    seek.frames = 44100;
    EXPECT_TRUE(m->push(seek));
}
