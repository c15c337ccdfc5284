#include "platform/services/headless/HeadlessBackend.h"

#include "platform/render/Letterbox.h"
#include "platform/render/Renderer.h"

namespace vz::platform {

bool HeadlessBackend::init(const EngineConfig& cfg) {
    if (!offscreen_.open(cfg.width, cfg.height)) return false;
    // A frame of another shape than the phone's holds it as a window would, between bars.
    const Letterbox lb = Letterbox::fit(cfg.width, cfg.height, cfg.width, cfg.height);
    offscreen_.renderer()->setViewport(lb.x(), lb.y(), lb.width(), lb.height());
    return true;
}

bool HeadlessBackend::savePng(const std::string& path) { return offscreen_.savePng(path); }

}  // namespace vz::platform
