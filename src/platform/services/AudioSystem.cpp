/*
 * Keeps one process-wide engine and, in headless mode, drives its device by hand. start() builds
 * the device, hands it to a new engine and returns that; pull() then turns elapsed time into whole
 * audio frames. The borrowed device pointer doubles as the headless flag, so it is set in start()
 * and cleared with the engine in shutdown().
 */
#include "platform/services/AudioSystem.h"

#include <cmath>
#include <memory>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/headless/HeadlessAudioDevice.h"
#include "platform/audio/sdl/SdlAudioDevice.h"
#include "platform/core/Log.h"

namespace vz::platform {
namespace {
std::unique_ptr<AudioEngine> g_engine;
HeadlessAudioDevice* g_pulled = nullptr;
double g_owed = 0;  // fractional frames carried to the next pull
}  // namespace

AudioEngine* AudioSystem::start(bool headless) {
    shutdown();
    std::unique_ptr<AudioDevice> device;
    if (headless) {
        auto d = std::make_unique<HeadlessAudioDevice>();
        g_pulled = d.get();
        device = std::move(d);
    } else {
        device = std::make_unique<SdlAudioDevice>();
    }
    g_engine = std::make_unique<AudioEngine>(std::move(device));
    if (!g_engine->start()) Log::warning("audio runs without a sound card");
    return g_engine.get();
}

AudioEngine* AudioSystem::engine() { return g_engine.get(); }
bool AudioSystem::headless() { return g_pulled != nullptr; }

void AudioSystem::shutdown() {
    if (!g_engine) return;
    g_engine->stop();
    g_engine.reset();
    g_pulled = nullptr;
    g_owed = 0;
}

void AudioSystem::poll() {
    if (g_engine) g_engine->poll();
}

void AudioSystem::pull(float seconds) {
    if (!g_pulled || seconds <= 0) return;
    // Fractions of a frame stay owed, so uneven frame times do not drift: at 44100 Hz, 0.0101 s
    // owes 445.41 frames, renders 445 and carries 0.41.
    g_owed += static_cast<double>(seconds) * AudioFormat::kSampleRate;
    const int frames = static_cast<int>(std::floor(g_owed));
    if (frames <= 0) return;
    g_owed -= frames;
    g_pulled->render(frames);
}

}  // namespace vz::platform
