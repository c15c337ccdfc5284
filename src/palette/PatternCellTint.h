#pragma once
// The colours of a palette pattern cell in its group's colour. The cell shows the pattern's tile
// image in the image's own colours (a pack paints it in the group's colour) or, without one, a
// plain fill of the group's colour. Each label takes light or dark text, whichever reads better
// on the band of the cell under it (the number on the upper half, the mark on the lower one);
// when neither reaches the readable contrast there, the whole cell is drawn a little darker
// until light text does.
#include "platform/core/Math.h"
#include "platform/render/Image.h"

namespace vz {

class PatternCellTint {
public:
    // The darkest and the lightest row (mean of its opaque pixels) of one band of the cell.
    struct Band {
        platform::Color darkest, lightest;
    };
    struct Look {
        // Multiplies the cell's image (or is the fill when it has none).
        platform::Color imageColor;
        platform::Color numberColor, markColor;
        float numberContrast = 0, markContrast = 0;  // the worst ratio over the label's band
    };

    platform::Color lightText{1, 1, 1, 1};
    platform::Color darkText = platform::Color::rgba8(10, 10, 14);

    // The upper and the lower half of an image (a fully transparent one reads as `fallback`).
    static Band upperBand(const platform::Image& img, platform::Color fallback);
    static Band lowerBand(const platform::Image& img, platform::Color fallback);
    // The cell's look over the pattern's image (null: a fill of `groupColor`).
    Look lookFor(const platform::Image* image, platform::Color groupColor) const;
    // The same for bands already measured, `base` being the multiplier (image) or fill (none).
    Look lookFor(Band upper, Band lower, platform::Color base) const;
};

}  // namespace vz
