#pragma once
// A real, resizable portrait window with an SDL renderer. Mouse = finger 0; touch fingers
// are numbered from 1 in the order they touch. Minimise/restore = background/foreground.
// The app draws into the window's largest phone-shaped part (bars beside or above it), at the
// drawable's full pixel density on a HiDPI screen; input is mapped into that part.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/render/Letterbox.h"
#include "platform/services/Engine.h"

struct SDL_Window;
struct SDL_Renderer;

namespace vz::platform {

class SdlBackend : public Backend {
public:
    ~SdlBackend() override;
    bool init(const EngineConfig& cfg) override;
    void pollEvents(std::vector<InputEvent>& out, bool& quit, int& backgroundChange) override;
    Renderer* renderer() override { return renderer_.get(); }
    void present() override;
    void holdFrame() override;
    bool mustRedraw() override;
    bool savePng(const std::string& path) override;
    float frameSeconds() override;
    bool headless() const override { return false; }
    // Where the app's screen sits in the window now.
    const Letterbox& letterbox() const { return letterbox_; }
    // The SDL window (tests resize it).
    SDL_Window* window() const { return window_; }

private:
    void applyLetterbox();
    void pace();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    uint64_t lastCounter_ = 0;
    bool mouseDown_ = false;
    std::map<int64_t, int> touchFingers_;  // SDL finger id -> our finger index
    std::string pendingSnapshot_;
    bool lost_ = true;  // what the window shows may not be the last frame presented
    Letterbox letterbox_;
};

}  // namespace vz::platform
