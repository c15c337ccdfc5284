#pragma once
// Generated pictures: pack covers (512 × 512: a gradient, a motif, the title in the UI font) and
// group tile images (256 × 128, rounded, in the group's colour). SDL surfaces and SDL_ttf only;
// no window. Not thread-safe: paint from one thread.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "content/PackRecipe.h"

typedef struct _TTF_Font TTF_Font;

namespace vz::tools {

class ArtPainter {
public:
    static constexpr int COVER_SIZE = 512;
    static constexpr int TILE_WIDTH = 256;
    static constexpr int TILE_HEIGHT = 128;
    static constexpr int TILE_RADIUS = 24;

    // `fontDir` holds Inter-Bold.otf and Inter-Medium.otf (fonts-inter).
    explicit ArtPainter(const std::filesystem::path& fontDir);
    ~ArtPainter();
    ArtPainter(const ArtPainter&) = delete;
    ArtPainter& operator=(const ArtPainter&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    bool paintCover(const PackRecipe& pack, const std::filesystem::path& file, std::string& error);
    bool paintTile(const std::array<float, 4>& color, const std::filesystem::path& file, std::string& error);

private:
    std::filesystem::path fontDir_;
    TTF_Font* fontFor(const std::string& face, int size);
    std::string error_;
    bool ttfStarted_ = false;
    struct FontEntry {
        std::string face;
        int size;
        TTF_Font* font;
    };
    std::vector<FontEntry> fonts_;
};

}  // namespace vz::tools
