#pragma once
// Owns the frame: backend events -> input -> component update -> routines -> late update ->
// render -> present (or the headless frame buffer) -> frame hooks (audio pull). One per app.
// Backends: `sdl` (a real window) and `headless` (offscreen, fixed 1/60 s frames). Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/InputEvent.h"
#include "platform/mic/headless/HeadlessMicBackend.h"
#include "platform/render/DrawList.h"
#include "platform/signals/Signal.h"

namespace vz::platform {

class Renderer;
class AudioEngine;

struct EngineConfig {
    bool headless = false;
    int width = 540;
    int height = 960;
    std::string title = "Vesmira";
};

// Dispatched when the OS sends the app to the background / brings it back.
struct AppSentToBackground : Signal<> {};
struct AppReturnedFromBackground : Signal<> {};

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool init(const EngineConfig& cfg) = 0;
    // Collects pending OS events into `out`; sets `quit` when the user closes the app.
    virtual void pollEvents(std::vector<InputEvent>& out, bool& quit, int& backgroundChange) = 0;
    virtual Renderer* renderer() = 0;
    virtual void present() = 0;
    // Instead of present() in a frame equal to the last one shown: keeps the frame's pace (a
    // present that waits for vsync would have), shows nothing new.
    virtual void holdFrame() {}
    // The window lost what it showed (exposed, resized) or a snapshot waits for the next
    // present: the next frame is drawn and presented even if it equals the last one.
    virtual bool mustRedraw() { return false; }
    virtual bool savePng(const std::string& path) = 0;
    // Seconds since the previous frame (headless: always 1/60).
    virtual float frameSeconds() = 0;
    virtual bool headless() const = 0;
};

class Engine {
public:
    static Engine& instance();

    bool init(const EngineConfig& cfg);
    void shutdown();
    bool headless() const;
    // A real window is open (false before init and when headless).
    bool hasWindow() const { return backend_ && !backend_->headless(); }
    // Runs one whole frame.
    void frame();
    // Runs frames until the user quits or `keepGoing` returns false.
    void run(const std::function<bool()>& keepGoing = nullptr);
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }
    // Whether frames draw (on by default). A run with nobody looking (a command-line render)
    // turns drawing off so the frames leave the cores to its worker threads.
    void setDrawing(bool on) { drawing_ = on; }
    // Frames drawn and presented so far: one equal to the frame before it is not.
    int64_t presentedFrames() const { return presented_; }
    bool drawing() const { return drawing_; }

    // Queues input as if the OS delivered it (headless scripts); handled in the next frame.
    void inject(const InputEvent& e);
    // Who receives input each frame (the input layer installs itself).
    void setInputSink(std::function<void(const InputEvent&)> sink) { inputSink_ = std::move(sink); }
    // Called once per frame after the events were handed over, before components update.
    void setInputUpdate(std::function<void()> fn) { inputUpdate_ = std::move(fn); }
    // Called at the end of each frame with the frame's seconds (the audio device pulls there).
    void addEndOfFrameHook(std::function<void(float)> fn) { endHooks_.push_back(std::move(fn)); }

    // As the OS does it: pause on background, resume on return.
    void sendToBackground();
    void returnFromBackground();
    bool inBackground() const { return background_; }

    // The app's audio engine: the sound card with a window, a device pulled once per frame
    // (735 frames at 60 fps) when headless. Created on first use if init has not run (tests).
    AudioEngine& audio();
    // Pulled headless device: render this many extra frames now (export renders, tests).
    void renderHeadlessAudio(int frames);

    // The app's microphone (Microphone's backend). With a source, the headless microphone hears
    // it in step with the output (a final-mix tap, on the output's clock); without one, the
    // sound card's capture devices through SDL. Replaces the microphone installed before.
    void installMicrophone(const HeadlessMicSource* headlessSource);
    // The headless microphone installed by installMicrophone, or null (tests unplug it).
    HeadlessMicBackend* headlessMicrophone() { return headlessMic_; }

    bool savePng(const std::string& path);
    Renderer* renderer();
    int64_t frameIndex() const;

private:
    std::unique_ptr<Backend> backend_;
    void removeMicrophone();

    std::unique_ptr<AudioEngine> audio_;
    HeadlessMicBackend* headlessMic_ = nullptr;  // owned by Microphone
    bool audioHeadless_ = true;
    bool drawing_ = true;
    // This frame's drawing, and the last one drawn and presented.
    DrawList frameList_, shownList_;
    bool shown_ = false;
    int64_t presented_ = 0;
    std::vector<InputEvent> pending_;
    std::function<void(const InputEvent&)> inputSink_;
    std::function<void()> inputUpdate_;
    std::vector<std::function<void(float)>> endHooks_;
    bool quit_ = false;
    bool background_ = false;
};

}  // namespace vz::platform
