#include "platform/services/Engine.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "platform/audio/AudioEngine.h"
#include "platform/audio/headless/HeadlessAudioDevice.h"
#include "platform/audio/sdl/SdlAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"
#include "platform/mic/Microphone.h"
#include "platform/mic/sdl/SdlMicBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoad.h"
#include "platform/services/headless/HeadlessBackend.h"
#include "platform/services/sdl/SdlBackend.h"
#include "platform/services/sdl/SdlTextInput.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/TextInputFocus.h"

namespace vz::platform {

Engine& Engine::instance() {
    static Engine e;
    return e;
}

bool Engine::init(const EngineConfig& cfg) {
    drawing_ = true;
    shown_ = false;
    if (cfg.headless)
        backend_ = std::make_unique<HeadlessBackend>();
    else
        backend_ = std::make_unique<SdlBackend>();
    if (!backend_->init(cfg)) {
        backend_.reset();
        return false;
    }
    // The on-screen keyboard and IME exist only with a window.
    static SdlTextInput sdlTextInput;
    TextInputFocus::setBackend(cfg.headless ? nullptr : &sdlTextInput);
    Renderer::setCurrent(backend_->renderer());
    audio_.reset();
    audioHeadless_ = cfg.headless;
    audio();
    RenderSystem::fitCanvas(backend_->renderer()->width(), backend_->renderer()->height());
    quit_ = false;
    return true;
}

void Engine::shutdown() {
    TextInputFocus::setBackend(nullptr);
    // Before the audio engine goes, while the microphone's tap can still be taken off it.
    removeMicrophone();
    audio_.reset();
    Renderer::setCurrent(nullptr);
    backend_.reset();
}

bool Engine::headless() const { return backend_ && backend_->headless(); }
Renderer* Engine::renderer() { return backend_ ? backend_->renderer() : nullptr; }
int64_t Engine::frameIndex() const { return Time::frameCount(); }

AudioEngine& Engine::audio() {
    if (!audio_) {
        std::unique_ptr<AudioDevice> dev;
        if (audioHeadless_)
            dev = std::make_unique<HeadlessAudioDevice>();
        else
            dev = std::make_unique<SdlAudioDevice>();
        audio_ = std::make_unique<AudioEngine>(std::move(dev));
        audio_->start();  // no sound card: logged, the app runs silent
    }
    return *audio_;
}

void Engine::renderHeadlessAudio(int frames) {
    // The cast holds because audioHeadless_ decides which device audio() builds, and init() frees
    // the engine before changing it. Keep the two in step.
    if (audioHeadless_ && audio_) static_cast<HeadlessAudioDevice&>(audio_->device()).render(frames);
}

void Engine::installMicrophone(const HeadlessMicSource* headlessSource) {
    removeMicrophone();
    if (!headlessSource) {
        Microphone::setBackend(std::make_unique<SdlMicBackend>());
        return;
    }
    auto mic = std::make_unique<HeadlessMicBackend>(*headlessSource);
    AudioEngine& a = audio();
    // Its samples count on the output's clock from here on.
    mic->alignToOutputFrame(a.mixer().renderedFrames());
    // A borrowed pointer kept for the tap and for tests; the next line gives ownership to
    // Microphone.
    headlessMic_ = mic.get();
    Microphone::setBackend(std::move(mic));
    if (!a.addFinalMixTap(headlessMic_)) Log::error("Microphone: no room to hear the final mix");
}

void Engine::removeMicrophone() {
    // The tap comes off first: replacing the backend gives up the microphone, and the mixer must
    // not keep a pointer to it.
    if (headlessMic_ && audio_) audio_->removeFinalMixTap(headlessMic_);
    headlessMic_ = nullptr;
    Microphone::setBackend(nullptr);
}

void Engine::inject(const InputEvent& e) { pending_.push_back(e); }

void Engine::sendToBackground() {
    // Repeated calls dispatch only once. The flag changes before the signal goes out, so listeners
    // already see inBackground() as true.
    if (background_) return;
    background_ = true;
    Log::info("app sent to the background");
    Signals::get<AppSentToBackground>().dispatch();
}

void Engine::returnFromBackground() {
    if (!background_) return;
    background_ = false;
    Log::info("app returned from the background");
    Signals::get<AppReturnedFromBackground>().dispatch();
}

void Engine::frame() {
    if (!backend_) return;
    int bg = 0;
    std::vector<InputEvent> events;
    backend_->pollEvents(events, quit_, bg);
    if (bg > 0) sendToBackground();
    if (bg < 0) returnFromBackground();
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();

    const float dt = backend_->frameSeconds();
    Time::beginFrame(dt);
    audio().poll();  // director events and freed objects, before anyone looks at them
    if (inputSink_)
        for (auto& e : events) inputSink_(e);
    if (inputUpdate_) inputUpdate_();
    SceneLoad::tickAll();
    Scene::updatePass();
    Tweens::update();
    RoutineScheduler::main().tick();
    Scene::lateUpdatePass();
    Scene::flushDestroyed();
    if (Renderer* r = drawing_ ? backend_->renderer() : nullptr) {
        // Recorded first: a frame equal to the one shown is not drawn or presented again, so a
        // screen where nothing moves costs the update passes only.
        frameList_.clear();
        r->record(&frameList_);
        RenderSystem::render(*r);
        r->record(nullptr);
        if (!shown_ || backend_->mustRedraw() || !(frameList_ == shownList_)) {
            frameList_.replay(*r);
            backend_->present();
            ++presented_;
            frameList_.swap(shownList_);
            shown_ = true;
        } else {
            backend_->holdFrame();
        }
        r->endFrame();
    }
    // Headless: exactly one frame's worth of sound per frame, so sessions are deterministic.
    if (audioHeadless_) renderHeadlessAudio(735);
    for (auto& h : endHooks_) h(dt);
}

void Engine::run(const std::function<bool()>& keepGoing) {
#ifdef __EMSCRIPTEN__
    // In a browser the page owns the loop: one frame per animation frame, and this call never
    // returns (the main thread must go back to the browser between frames).
    if (!keepGoing) {
        emscripten_set_main_loop_arg(
            [](void* engine) {
                static bool first = true;
                const double start = emscripten_get_now();
                static_cast<Engine*>(engine)->frame();
                // The page keeps the latest frames' milliseconds (the browser benchmarks read them).
                EM_ASM(
                    {
                        var f = Module['vzFrameMs'] || (Module['vzFrameMs'] = []);
                        f.push($0);
                        if (f.length > 600) f.shift();
                    },
                    emscripten_get_now() - start);
                if (first)
                    EM_ASM({
                        if (Module['vzOnFirstFrame']) Module['vzOnFirstFrame']();
                    });
                first = false;
            },
            this, 0, 1);
        return;
    }
#endif
    while (!quit_ && (!keepGoing || keepGoing())) frame();
}

bool Engine::savePng(const std::string& path) { return backend_ && backend_->savePng(path); }

}  // namespace vz::platform
