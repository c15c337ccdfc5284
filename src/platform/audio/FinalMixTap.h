#pragma once
// Receives the engine's final mix, block by block (the mixer-output recorder implements it).
namespace vz::platform {

class FinalMixTap {
public:
    virtual ~FinalMixTap() = default;
    // Called on the audio thread after each block is mixed: `frames` interleaved frames of
    // `channels` floats, already limited to -1..1. Return quickly; the block is gone afterwards.
    // AudioEngine::clearFinalMixTap returns only once no call is running, so the implementation
    // may close its resources right after that.
    virtual void onFinalMix(const float* samples, int frames, int channels) = 0;
};

}  // namespace vz::platform
