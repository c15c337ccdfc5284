#pragma once
// The pieces tile bars are drawn from: per colour and pixel height a left cap, a middle piece
// and a right cap (rounded, anti-aliased corners and a light band along the top), rendered
// once and shared by every bar that looks alike. The grid owns one, so its images go with the
// scene, before the renderer does.
#include <cstdint>
#include <unordered_map>

#include "platform/core/Math.h"
#include "platform/render/Image.h"

namespace orlenti::Vesmira::comp::TrackList {

class TileBarPieces {
public:
    static constexpr int MIDDLE_WIDTH = 256;  // pixels of one middle piece

    struct Pieces {
        vz::platform::ImagePtr left, middle, right;
    };
    const Pieces& piecesFor(uint32_t rgba, int heightPx, int radiusPx);
    size_t size() const { return cache_.size(); }

    // The light band of a bar `h` pixels high: its top row, its height and its colour.
    static int bandTop(int h);
    static int bandHeight(int h);
    static vz::platform::Color bandColor(vz::platform::Color c);

private:
    std::unordered_map<uint64_t, Pieces> cache_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
