#pragma once
// No window: the software renderer draws into an offscreen surface that can be saved as PNG.
// Fixed 1/60 s frames, as fast as the CPU allows; input only from Engine::inject.
#include <string>

#include "platform/render/OffscreenRenderer.h"
#include "platform/services/Engine.h"

namespace vz::platform {

class HeadlessBackend : public Backend {
public:
    bool init(const EngineConfig& cfg) override;
    void pollEvents(std::vector<InputEvent>&, bool&, int&) override {}
    Renderer* renderer() override { return offscreen_.renderer(); }
    void present() override {}
    bool savePng(const std::string& path) override;
    float frameSeconds() override { return 1.0f / 60.0f; }
    bool headless() const override { return true; }

private:
    OffscreenRenderer offscreen_;
};

}  // namespace vz::platform
