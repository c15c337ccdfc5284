#pragma once
// An image that can be drawn: pixels kept on the CPU side, the GPU texture made on first draw
// by the renderer that draws it. Images may be decoded on any thread; textures are main-thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Texture;
struct SDL_Renderer;

namespace vz::platform {

class Image {
public:
    // RGBA8 pixels, row-major, top row first.
    Image(int width, int height, std::vector<uint8_t> rgba);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Decodes a PNG (or any SDL_image format) file; null and a log line on failure.
    static std::shared_ptr<Image> load(const std::string& path);
    // A PNG file of at most `maxSide` pixels on either side (checked in its header,
    // before anything is decoded) and at most `maxFileBytes`; null and `error` otherwise.
    static std::shared_ptr<Image> loadWithin(const std::string& path, uint32_t maxSide, size_t maxFileBytes,
                                             std::string& error);
    static std::shared_ptr<Image> decode(const void* data, size_t size);
    // A one-colour image (placeholders, solid fills through the sprite path).
    static std::shared_ptr<Image> solid(int width, int height, uint32_t rgba);

    int width() const { return w_; }
    int height() const { return h_; }
    // Unique for the whole run (an address may be reused by a later image).
    uint64_t id() const { return id_; }
    const std::vector<uint8_t>& pixels() const { return rgba_; }
    // The longest run of rows whose every pixel is opaque: [opaqueTop, opaqueBottom).
    int opaqueTop() const { return opaqueTop_; }
    int opaqueBottom() const { return opaqueBottom_; }
    // Texture for `renderer`, created on first use. Main thread only.
    SDL_Texture* texture(SDL_Renderer* renderer);
    // Drops (without destroying) every texture made for `renderer`: it is going away and takes
    // its textures with it. Images that outlive it make a new texture if drawn again.
    static void forgetRenderer(SDL_Renderer* renderer);

private:
    int w_, h_;
    uint64_t id_;
    std::vector<uint8_t> rgba_;
    int opaqueTop_ = 0, opaqueBottom_ = 0;
    SDL_Texture* tex_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
};

using ImagePtr = std::shared_ptr<Image>;

}  // namespace vz::platform
