// The timeline as heard: rendered through the headless device and compared sample by sample
// with the sum of the clips at their start frames.
#include "platform/audio/AudioTestKit.h"
#include "platform/audio/Timeline.h"

using namespace vz::audiotest;

namespace {

// A bar that is not a whole number of 735-frame blocks, so clips start mid-block.
const int64_t kBar = std::llround(0.4567 * 44100);  // 20140 frames

// Three rows with overlapping clips: A at bars 0 and 3, B from bar 1 to the middle of bar 3, and C
// from bar 2 to 17 frames past bar 4. The tests compare the output with ref, a plain list of the
// same clips.
class DirectorMixTest : public EngineTest {
protected:
    void SetUp() override {
        director = engine->createDirector("grid");
        for (int r = 0; r < 3; ++r) rows.push_back(engine->createSource("row" + std::to_string(r)));
        clipA = noiseClip(kBar, 2, 1);
        clipB = noiseClip(kBar * 5 / 2, 1, 2);  // mono, two and a half bars
        // The odd 17 frames put the end of the timeline off the bar grid: 4 * 20140 + 17 = 80577
        // frames.
        clipC = noiseClip(kBar * 2 + 17, 2, 3);
        timeline = std::make_shared<Timeline>();
        for (int r = 0; r < 3; ++r) {
            timeline->addTrack();
            director->setBinding(r, rows[r]);
        }
        add(0, clipA, 0);
        add(0, clipA, 3);
        add(1, clipB, 1);
        add(2, clipC, 2);
        rows[2]->setGain(0.5f);
        // add() records clips with gain 1, so the row's gain is copied into the reference after
        // the clips are in.
        for (auto& r : ref)
            if (r.clip == clipC) r.gain = 0.5f;
        ASSERT_TRUE(director->setTimeline(timeline));
    }

    // Adds the clip to the timeline and to the reference, keeping the two in step. A failed ASSERT
    // leaves only this helper, before the reference is touched.
    void add(int track, std::shared_ptr<const AudioClip> clip, int64_t bar) {
        ASSERT_TRUE(timeline->addClipAtFrame(track, clip, Frames(bar * kBar)));
        ref.push_back({clip, bar * kBar});
    }

    Director* director = nullptr;
    std::vector<AudioSource*> rows;
    std::shared_ptr<const AudioClip> clipA, clipB, clipC;
    std::shared_ptr<Timeline> timeline;
    std::vector<RefClip> ref;
};

TEST_F(DirectorMixTest, PlaysEveryClipFromItsStartFrameAndStopsAtTheEnd) {
    const int64_t duration = 4 * kBar + 17;  // clip C ends last
    EXPECT_EQ(director->durationFrames(), Frames(duration));
    ASSERT_TRUE(director->play());
    // Pulls 3000 frames beyond the end to check that silence follows and that the stop has been
    // noticed by a poll.
    auto out = pull(duration + 3000);
    expectMix(out, ref, [&](int64_t i) { return i < duration ? i : -1; });
    EXPECT_EQ(director->state(), Director::State::Stopped);
    EXPECT_EQ(director->timeFrames(), Frames(0));
}

TEST_F(DirectorMixTest, LoopWrapsToFrameZeroWithoutAGap) {
    const int64_t duration = 4 * kBar + 17;
    director->setWrapMode(Director::WrapMode::Loop);
    director->setTimeFrames(Frames(duration - 1000));
    ASSERT_TRUE(director->play());
    // Starting 1000 frames before the end, this passes the end twice, at output frames 1000 and
    // 1000 + duration, and finishes at timeline frame 4000.
    auto out = pull(duration + 5000);
    expectMix(out, ref, [&](int64_t i) { return (duration - 1000 + i) % duration; });
    EXPECT_EQ(director->state(), Director::State::Playing);
    EXPECT_EQ(director->timeFrames(), Frames((duration - 1000 + duration + 5000) % duration));
}

TEST_F(DirectorMixTest, SeekWhilePlayingTakesEffectAtTheNextBlock) {
    ASSERT_TRUE(director->play());
    auto first = pull(735 * 10);
    // 2 * 20140 + 123 = 40403, so the seek lands in the middle of two clips, which then have to
    // start at the right inner offset.
    const int64_t target = 2 * kBar + 123;  // inside clips B and C
    director->setTimeFrames(Frames(target));
    EXPECT_EQ(director->timeFrames(), Frames(target));  // the main thread's view, at once
    auto second = pull(735 * 40);
    expectMix(first, ref, [](int64_t i) { return i; });
    expectMix(second, ref, [&](int64_t i) { return target + i; });
    EXPECT_EQ(director->timeFrames(), Frames(target + 735 * 40));
}

TEST_F(DirectorMixTest, PauseAndPlayResumeAtTheSameSample) {
    ASSERT_TRUE(director->play());
    // 20441 frames are 39 blocks of 512 and one of 473, so the pause falls at a point that is no
    // multiple of the block size.
    auto a = pull(kBar + 301, 512);  // stop somewhere inside clip B's first bar
    director->pause();
    auto silence = pull(2000, 512);
    EXPECT_EQ(director->timeFrames(), Frames(kBar + 301));
    ASSERT_TRUE(director->play());
    auto b = pull(kBar, 512);
    expectMix(a, ref, [](int64_t i) { return i; });
    expectMix(silence, ref, [](int64_t) { return -1; });
    // The first frame after resuming is the one following the last frame heard, so none is lost or
    // repeated.
    expectMix(b, ref, [&](int64_t i) { return kBar + 301 + i; });
}

TEST_F(DirectorMixTest, PullsOfAnySizeRenderExactlyWhatWasAsked) {
    ASSERT_TRUE(director->play());
    std::vector<float> out;
    // Mixes tiny pulls with ones far above the usual 735 frames, calling render() directly because
    // pull() would split or pad nothing for it. The total of 15574 frames stays within the first
    // bar.
    for (int n : {1, 100, 735, 5000, 3, 9000, 735}) {
        auto got = device->render(n);
        ASSERT_EQ(got.size(), static_cast<size_t>(n) * 2);
        out.insert(out.end(), got.begin(), got.end());
    }
    EXPECT_EQ(device->framesRendered(), 1 + 100 + 735 + 5000 + 3 + 9000 + 735);
    expectMix(out, ref, [](int64_t i) { return i; });
}

TEST_F(DirectorMixTest, SpeedTwoSkipsEveryOtherFrame) {
    director->setSpeed(2.0);
    ASSERT_TRUE(director->play());
    auto out = pull(kBar);
    // Output frame i is timeline frame 2 * i exactly, so no interpolation may show in the result.
    expectMix(out, ref, [](int64_t i) { return 2 * i; });
    EXPECT_EQ(director->timeFrames(), Frames(2 * kBar));
}

TEST_F(DirectorMixTest, HalfSpeedInterpolatesBetweenFrames) {
    director->setSpeed(0.5);
    ASSERT_TRUE(director->play());
    auto out = pull(2000);
    // The last two output frames are left out of the comparison.
    for (int64_t i = 0; i + 2 < 2000; ++i) {
        int64_t t = i / 2;
        for (int c = 0; c < 2; ++c) {
            // Even output frames fall on a timeline frame, odd ones halfway between two. Output
            // frame 5, for example, is the mean of timeline frames 2 and 3.
            float want =
                i % 2 == 0 ? reference(ref, t, c) : 0.5f * (reference(ref, t, c) + reference(ref, t + 1, c));
            ASSERT_NEAR(out[i * 2 + c], want, 1e-6f) << i;
        }
    }
}

TEST_F(DirectorMixTest, RebuildWhilePlayingKeepsThePosition) {
    ASSERT_TRUE(director->play());
    auto before = pull(735 * 20);
    // An edit: clip A moves from bar 3 to bar 1 on a new timeline, as a grid rebuild does.
    auto edited = std::make_shared<Timeline>();
    for (int r = 0; r < 3; ++r) edited->addTrack();
    edited->addClipAtFrame(0, clipA, Frames(0));
    edited->addClipAtFrame(0, clipA, Frames(kBar));
    edited->addClipAtFrame(1, clipB, Frames(kBar));
    edited->addClipAtFrame(2, clipC, Frames(2 * kBar));
    // Replaces the timeline at frame 14700 without stopping. The row bindings and gains belong to
    // the director and its sources, so they are not set again.
    ASSERT_TRUE(director->setTimeline(edited));
    // Covers frames 14700 to 36749 and so crosses bar 1 at 20140, where clip A is heard only if
    // the new timeline is in use.
    auto after = pull(735 * 30);
    std::vector<RefClip> editedRef = {{clipA, 0}, {clipA, kBar}, {clipB, kBar}, {clipC, 2 * kBar, 0.5f}};
    expectMix(before, ref, [](int64_t i) { return i; });
    expectMix(after, editedRef, [](int64_t i) { return 735 * 20 + i; });
    EXPECT_EQ(director->durationFrames(), Frames(4 * kBar + 17));
}

TEST_F(DirectorMixTest, FixedDurationOutlastsTheClipsAndGainFollowsTheSource) {
    timeline->setFixedDurationSeconds(149 * 0.4567);
    // The director takes up the changed timeline when its graph is rebuilt.
    ASSERT_TRUE(director->rebuildGraph());
    EXPECT_EQ(director->durationFrames(), Frames::fromSeconds(149 * 0.4567));
    // Set after the rebuild and still effective: a gain of 0 on row 0 silences both uses of clip
    // A, which are therefore dropped from the expected mix.
    rows[0]->setGain(0.0f);
    ASSERT_TRUE(director->play());
    // Five bars are 100700 frames, well past the last clip at 80577, yet the director must still
    // be playing because the fixed duration is about 68 seconds.
    auto out = pull(5 * kBar);
    std::vector<RefClip> heard;
    for (auto r : ref)
        if (r.clip != clipA) heard.push_back(r);
    expectMix(out, heard, [](int64_t i) { return i; });
    EXPECT_EQ(director->state(), Director::State::Playing);
}

TEST_F(DirectorMixTest, ManualTimeUpdateIsSilentAndMovesOnlyWhenTold) {
    ASSERT_TRUE(director->play());
    pull(735);
    director->setTimeUpdate(Director::TimeUpdate::Manual);
    // The device goes on pulling, but in manual mode its blocks neither sound nor move the time,
    // which stays at 735.
    auto out = pull(735 * 4);
    expectMix(out, ref, [](int64_t) { return -1; });
    EXPECT_EQ(director->timeFrames(), Frames(735));
    director->advance(1.0);
    EXPECT_EQ(director->timeFrames(), Frames(735 + 44100));
    // 100 seconds lie far beyond the 80577 frames of the timeline, so the poll stops the director
    // and the time returns to 0.
    director->advance(100.0);  // past the end, not looping
    engine->poll();
    EXPECT_EQ(director->state(), Director::State::Stopped);
    EXPECT_EQ(director->timeFrames(), Frames(0));
    // Back on the audio clock the director is still stopped, so it needs a seek and a new play
    // before the clips are heard again.
    director->setTimeUpdate(Director::TimeUpdate::AudioClock);
    director->setTimeFrames(Frames(kBar));
    director->play();
    auto heard = pull(1000);
    expectMix(heard, ref, [](int64_t i) { return kBar + i; });
}

}  // namespace
