#pragma once
// No window: the software renderer draws into an offscreen surface that can be saved as PNG.
// Fixed 1/60 s frames, as fast as the CPU allows; input only from Engine::inject.
#include <memory>
#include <string>

#include "platform/services/Engine.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace vz::platform {

class HeadlessBackend : public Backend {
public:
    ~HeadlessBackend() override;
    bool init(const EngineConfig& cfg) override;
    void pollEvents(std::vector<InputEvent>&, bool&, int&) override {}
    Renderer* renderer() override { return renderer_.get(); }
    void present() override {}
    bool savePng(const std::string& path) override;
    float frameSeconds() override { return 1.0f / 60.0f; }
    bool headless() const override { return true; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace vz::platform
