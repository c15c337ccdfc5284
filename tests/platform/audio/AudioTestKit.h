#pragma once
// Shared by the audio tests: an engine on the headless device, distinctive clips, and a naive
// reference mix to compare the mixer with sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/headless/HeadlessAudioDevice.h"

namespace vz::audiotest {

using namespace vz::platform;

// Deterministic noise, quiet enough that a dozen overlapping clips never reach the limiter.
inline std::shared_ptr<const AudioClip> noiseClip(int64_t frames, int channels, uint32_t seed,
                                                  int amplitude = 2000) {
    std::vector<int16_t> s(static_cast<size_t>(frames * channels));
    uint32_t x = seed * 2654435761u + 1;
    for (auto& v : s) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<int16_t>(static_cast<int>((x >> 16) % (2 * amplitude + 1)) - amplitude);
    }
    return AudioClip::fromSamples(std::move(s), channels, "noise" + std::to_string(seed));
}

struct RefClip {
    std::shared_ptr<const AudioClip> clip;
    int64_t start;
    float gain = 1.0f;
};

// What the timeline should sound like at timeline frame t, channel c (0 left, 1 right).
inline float reference(const std::vector<RefClip>& clips, int64_t t, int c) {
    float sum = 0;
    for (const auto& r : clips) {
        int64_t i = t - r.start;
        if (i < 0 || i >= r.clip->frames().count()) continue;
        int ch = r.clip->channels();
        sum += r.clip->samples()[static_cast<size_t>(i * ch + (ch == 2 ? c : 0))] / 32768.0f * r.gain;
    }
    return std::clamp(sum, -1.0f, 1.0f);
}

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        auto dev = std::make_unique<HeadlessAudioDevice>();
        device = dev.get();
        engine = std::make_unique<AudioEngine>(std::move(dev));
        engine->start();
    }

    // Pulls `frames` frames in blocks of `block`, polling the engine after each block like the
    // frame loop does; returns the interleaved output.
    std::vector<float> pull(int64_t frames, int block = 735) {
        std::vector<float> out;
        out.reserve(static_cast<size_t>(frames) * 2);
        while (frames > 0) {
            int n = static_cast<int>(std::min<int64_t>(block, frames));
            auto got = device->render(n);
            out.insert(out.end(), got.begin(), got.end());
            engine->poll();
            frames -= n;
        }
        return out;
    }

    // Compares output frames with the reference at the timeline frames `timelineAt(i)`;
    // a negative timeline frame means silence is expected.
    template <typename Map>
    void expectMix(const std::vector<float>& out, const std::vector<RefClip>& clips, Map timelineAt) {
        int64_t frames = static_cast<int64_t>(out.size() / 2);
        int bad = 0;
        for (int64_t i = 0; i < frames && bad < 5; ++i) {
            int64_t t = timelineAt(i);
            for (int c = 0; c < 2; ++c) {
                float want = t < 0 ? 0.0f : reference(clips, t, c);
                if (std::abs(out[static_cast<size_t>(i * 2 + c)] - want) > 1e-6f) {
                    ADD_FAILURE() << "output frame " << i << " (timeline " << t << ") ch " << c << ": got "
                                  << out[static_cast<size_t>(i * 2 + c)] << " want " << want;
                    ++bad;
                }
            }
        }
    }

    HeadlessAudioDevice* device = nullptr;
    std::unique_ptr<AudioEngine> engine;
};

}  // namespace vz::audiotest
