#include "platform/render/OffscreenRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace vz::platform {

OffscreenRenderer::~OffscreenRenderer() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool OffscreenRenderer::open(int width, int height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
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
    return true;
}

bool OffscreenRenderer::savePng(const std::string& path) {
    if (!surface_ || IMG_SavePNG(surface_, path.c_str()) != 0) {
        Log::error("cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace vz::platform
