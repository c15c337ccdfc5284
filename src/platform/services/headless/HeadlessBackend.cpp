/*
 * Renders without a window: init builds a surface, a software renderer over it and the Renderer
 * wrapper, each needing the one before. Drawing changes the surface's own pixels, so savePng can
 * write them straight to a file, without a present but after a successful init.
 */
#include "platform/services/headless/HeadlessBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/Log.h"
#include "platform/render/Letterbox.h"
#include "platform/render/Renderer.h"

namespace vz::platform {

HeadlessBackend::~HeadlessBackend() {
    // The wrapper goes first because it was built on sdl_, which in turn draws into surface_. The
    // null checks cover an init that stopped halfway.
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool HeadlessBackend::init(const EngineConfig& cfg) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, cfg.width, cfg.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        Log::error(std::string("cannot create the offscreen surface: ") + SDL_GetError());
        return false;
    }
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        Log::error(std::string("cannot create the software renderer: ") + SDL_GetError());
        return false;
    }
    renderer_ = std::make_unique<Renderer>(sdl_);
    // A frame of another shape than the phone's holds it as a window would, between bars.
    const Letterbox lb = Letterbox::fit(cfg.width, cfg.height, cfg.width, cfg.height);
    renderer_->setViewport(lb.x(), lb.y(), lb.width(), lb.height());
    return true;
}

bool HeadlessBackend::savePng(const std::string& path) {
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        Log::error("cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace vz::platform
