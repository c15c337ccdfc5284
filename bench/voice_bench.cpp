// Voice recording costs: the microphone's per-frame work while a take runs, and the stop of a long
// take (line-up shift, header, file). Prints
//   bench voice-frame-cost: X us          main-thread time per 1/60 s frame while recording
//                                         (Mic's reading loop and the renderer's append)
//   bench voice-stop-10min: X ms          stopping a 10-minute take: shift, header, write
//   bench voice-take-bytes-per-second: X  bytes of memory a take holds per recorded second
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/core/Log.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"
#include "platform/mic/Microphone.h"
#include "platform/mic/headless/HeadlessMicBackend.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "voice/AudioRenderer.h"
#include "voice/Mic.h"

using namespace vz::platform;
using Clock = std::chrono::steady_clock;

namespace {

void frame() {
    Time::beginFrame(1.f / 60);
    Scene::updatePass();
    RoutineScheduler::main().tick();
    Scene::lateUpdatePass();
    Scene::flushDestroyed();
}

}  // namespace

int main() {
    Log::setEcho(false);
    HeadlessMicSource tone;
    tone.kind = HeadlessMicSource::Kind::Tone;
    auto backend = std::make_unique<HeadlessMicBackend>(tone);
    HeadlessMicBackend* mic = backend.get();
    Microphone::setBackend(std::move(backend));
    Node* n = Node::create("Voice");
    auto* m = n->addComponent<vz::comp::Mic>();
    auto* ar = n->addComponent<AudioRenderer>();
    m->OnStartRecording.add([ar] { ar->Clear(); });
    m->OnSampleReady.add([ar](int, const std::vector<float>& s) { ar->WriteMonoToStereo(s); });
    frame();

    // Ten minutes of frames; the capture (audio side) is left out of the timing.
    const int frames = 10 * 60 * 60;
    m->StartRecording(44100, 100);
    double busy = 0;
    for (int i = 0; i < frames; ++i) {
        mic->pump(735);
        const auto t0 = Clock::now();
        frame();
        busy += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double bytesPerSecond = static_cast<double>(ar->outputStream.size()) / (frames / 60.0);

    const std::string path = (std::filesystem::temp_directory_path() / "vz_voice_bench.wav").string();
    const auto t0 = Clock::now();
    m->StopRecording();
    ar->ShiftStart(1234);
    const auto saved = ar->Save(path);
    const double stopMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!saved) {
        std::fprintf(stderr, "voice bench: the take was not saved: %s\n", saved.failure().describe().c_str());
        return 1;
    }

    std::printf("bench voice-frame-cost: %.2f us\n", busy / frames * 1e6);
    std::printf("bench voice-stop-10min: %.1f ms\n", stopMs);
    std::printf("bench voice-take-bytes-per-second: %.0f B\n", bytesPerSecond);
    Scene::clear();
    RoutineScheduler::main().clear();
    Microphone::setBackend(nullptr);
    return 0;
}
