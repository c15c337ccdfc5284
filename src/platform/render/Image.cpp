#include "platform/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/render/ImageHeader.h"

namespace vz::platform {
namespace {
std::atomic<uint64_t> g_nextId{1};

// Images holding a texture, so a renderer going away can take its textures back.
std::mutex g_texMutex;
std::unordered_set<Image*>& withTexture() {
    // Never freed, so an Image destroyed during program exit still finds a valid set.
    static auto* s = new std::unordered_set<Image*>();
    return *s;
}

// Takes ownership of `s` and frees it whether or not the conversion works; null passes straight
// through as null.
std::shared_ptr<Image> fromSurface(SDL_Surface* s) {
    if (!s) return nullptr;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // RGBA bytes in memory
    SDL_FreeSurface(s);
    if (!conv) return nullptr;
    std::vector<uint8_t> px(static_cast<size_t>(conv->w) * conv->h * 4);
    // Copied row by row because a surface's pitch may include padding after the pixels, while the
    // vector has none.
    for (int y = 0; y < conv->h; ++y)
        std::memcpy(px.data() + static_cast<size_t>(y) * conv->w * 4,
                    static_cast<uint8_t*>(conv->pixels) + y * conv->pitch, static_cast<size_t>(conv->w) * 4);
    auto img = std::make_shared<Image>(conv->w, conv->h, std::move(px));
    SDL_FreeSurface(conv);
    return img;
}
}  // namespace

Image::Image(int width, int height, std::vector<uint8_t> rgba)
    : w_(width), h_(height), id_(g_nextId.fetch_add(1, std::memory_order_relaxed)), rgba_(std::move(rgba)) {
    // The longest run of rows with every pixel opaque.
    const size_t rowBytes = static_cast<size_t>(std::max(0, w_)) * 4;
    int runStart = 0;
    for (int y = 0; y <= h_; ++y) {
        bool rowOpaque = y < h_ && rgba_.size() >= rowBytes * static_cast<size_t>(y + 1);
        for (size_t i = 3; rowOpaque && i < rowBytes; i += 4) rowOpaque = rgba_[rowBytes * y + i] == 255;
        if (rowOpaque) continue;
        if (y - runStart > opaqueBottom_ - opaqueTop_) {
            opaqueTop_ = runStart;
            opaqueBottom_ = y;
        }
        runStart = y + 1;
    }
}

Image::~Image() {
    std::lock_guard<std::mutex> lock(g_texMutex);
    // An image no longer in the set has no texture to destroy: forgetRenderer() has already
    // dropped it.
    if (withTexture().erase(this) && tex_) SDL_DestroyTexture(tex_);
}

void Image::forgetRenderer(SDL_Renderer* renderer) {
    std::lock_guard<std::mutex> lock(g_texMutex);
    for (auto it = withTexture().begin(); it != withTexture().end();) {
        if ((*it)->owner_ == renderer) {
            (*it)->tex_ = nullptr;
            (*it)->owner_ = nullptr;
            // erase() returns the next element, which keeps the loop valid while it removes
            // entries.
            it = withTexture().erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<Image> Image::load(const std::string& path) {
    auto img = fromSurface(IMG_Load(path.c_str()));
    if (!img) Log::error("cannot load image " + path + ": " + IMG_GetError());
    return img;
}

std::shared_ptr<Image> Image::loadWithin(const std::string& path, uint32_t maxSide, size_t maxFileBytes,
                                         std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path;
        return nullptr;
    }
    std::vector<uint8_t> bytes(maxFileBytes + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    if (bytes.size() > maxFileBytes) {
        error = path + " is larger than " + std::to_string(maxFileBytes) + " bytes";
        return nullptr;
    }
    uint32_t w = 0, h = 0;
    if (!ImageHeader::pngSize(bytes.data(), bytes.size(), w, h)) {
        error = path + " is not a PNG image";
        return nullptr;
    }
    if (w == 0 || h == 0 || w > maxSide || h > maxSide) {
        error = path + " is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, outside 1.." +
                std::to_string(maxSide);
        return nullptr;
    }
    auto img = decode(bytes.data(), bytes.size());
    if (!img) error = path + " does not decode as an image";
    return img;
}

std::shared_ptr<Image> Image::decode(const void* data, size_t size) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 1 makes SDL_image close `rw`, on failure too.
    auto img = fromSurface(rw ? IMG_Load_RW(rw, 1) : nullptr);
    if (!img) Log::error(std::string("cannot decode image: ") + IMG_GetError());
    return img;
}

std::shared_ptr<Image> Image::solid(int width, int height, uint32_t rgba) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        // Red is the top byte: 0xFF8000FF gives 255, 128, 0, 255.
        px[i] = static_cast<uint8_t>(rgba >> 24);
        px[i + 1] = static_cast<uint8_t>(rgba >> 16);
        px[i + 2] = static_cast<uint8_t>(rgba >> 8);
        px[i + 3] = static_cast<uint8_t>(rgba);
    }
    return std::make_shared<Image>(width, height, std::move(px));
}

SDL_Texture* Image::texture(SDL_Renderer* renderer) {
    if (tex_ && owner_ == renderer) return tex_;
    if (tex_) SDL_DestroyTexture(tex_);
    owner_ = renderer;
    // A wholly opaque image is kept in the output's own layout, so that its unblended copies
    // are plain row copies; the others keep the layout they are blended from.
    const bool opaque = opaqueTop_ == 0 && opaqueBottom_ == h_;
    const Uint32 format = opaque ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_ABGR8888;
    tex_ = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, w_, h_);
    {
        std::lock_guard<std::mutex> lock(g_texMutex);
        if (tex_)
            withTexture().insert(this);
        else
            withTexture().erase(this);
    }
    if (!tex_) return nullptr;
    if (opaque) {
        std::vector<uint8_t> argb(rgba_.size());
        SDL_ConvertPixels(w_, h_, SDL_PIXELFORMAT_ABGR8888, rgba_.data(), w_ * 4, format, argb.data(),
                          w_ * 4);
        SDL_UpdateTexture(tex_, nullptr, argb.data(), w_ * 4);
    } else {
        SDL_UpdateTexture(tex_, nullptr, rgba_.data(), w_ * 4);
    }
    SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex_, SDL_ScaleModeLinear);
    return tex_;
}

}  // namespace vz::platform
