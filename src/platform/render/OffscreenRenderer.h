#pragma once
// A renderer with no window: SDL's software renderer drawing into a surface in memory, which
// can be saved as PNG. The headless backend draws its frames with one; tests of the widgets
// draw with one without the engine.
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace vz::platform {

class Renderer;

class OffscreenRenderer {
public:
    OffscreenRenderer() = default;
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // A `width` x `height` surface; false (logged) when SDL cannot make it.
    bool open(int width, int height);
    Renderer* renderer() { return renderer_.get(); }
    bool savePng(const std::string& path);

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace vz::platform
