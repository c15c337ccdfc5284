#pragma once
// The pieces tile bars are drawn from: a left cap, a middle piece and a right cap at the pixel
// height the bar is drawn, rendered once and shared by every bar that looks alike. Either per
// colour (rounded, anti-aliased corners and a light band along the top) or cut from a pack's
// tile image, nine-slice fashion: the caps are its left and right borders scaled with the
// height, the middle piece its centre, repeated along the bar. The grid owns one, so its
// images go with the scene, before the renderer does.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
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
    // Pieces of `image` at `heightPx`, its borders `left` and `right` source pixels wide.
    const Pieces& piecesForImage(const vz::platform::ImagePtr& image, int heightPx, int left, int right);
    size_t size() const { return cache_.size() + images_.size(); }

    // The light band of a bar `h` pixels high: its top row, its height and its colour.
    static int bandTop(int h);
    static int bandHeight(int h);
    static vz::platform::Color bandColor(vz::platform::Color c);

private:
    struct ImagePieces {
        std::weak_ptr<vz::platform::Image> source;
        Pieces pieces;
    };
    std::unordered_map<uint64_t, Pieces> cache_;
    std::map<std::tuple<const vz::platform::Image*, int, int, int>, ImagePieces> images_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
