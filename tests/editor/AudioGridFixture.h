#pragma once
// The editor grid with a real timeline player and 15 row outputs on the headless audio device,
// stepped in the app's frame order (engine poll, frame, 735 frames pulled), with the pulled
// output optionally kept for sample comparisons.
#include <memory>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Director.h"
#include "platform/audio/headless/HeadlessAudioDevice.h"

namespace editortest {

struct AudioGridFixture : EditorFixture {
    static constexpr int kFramesPerTick = 735;

    std::unique_ptr<AudioEngine> engine;
    HeadlessAudioDevice* device = nullptr;
    Director* director = nullptr;
    bool capture = false;
    std::vector<float> out;  // interleaved stereo of every pull while capturing

    void SetUp() override {
        EditorFixture::SetUp();
        auto dev = std::make_unique<HeadlessAudioDevice>();
        device = dev.get();
        engine = std::make_unique<AudioEngine>(std::move(dev));
        engine->start();
        director = wire(*grid, *engine);
    }
    // The grid's player and its 15 row outputs, made on `engine` as the editor scene makes them.
    static Director* wire(tl::TrackList& grid, AudioEngine& engine) {
        grid.transport.myDirector = engine.createDirector("grid");
        for (int r = 0; r < 15; ++r)
            grid.transport.audioSources.push_back(engine.createSource("row " + std::to_string(r)));
        return grid.transport.myDirector;
    }
    void TearDown() override {
        grid->transport.myDirector = nullptr;
        EditorFixture::TearDown();
        engine.reset();
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine->poll();
            frame();
            auto got = device->render(kFramesPerTick);
            if (capture) out.insert(out.end(), got.begin(), got.end());
        }
    }
    // Output frames captured so far.
    int64_t capturedFrames() const { return static_cast<int64_t>(out.size() / 2); }
};

}  // namespace editortest
