/*
 * Checks that the labels of a pattern cell stay readable over a plain fill, a painted image, or an
 * image with nothing visible in it. PatternCellTint::lookFor picks a multiplier for the image
 * together with colours for the number and the mark, and the tests measure the resulting contrast
 * themselves, pixel by pixel where there is a painted image. The number is judged against the
 * upper half and the mark against the lower. One table of colours feeds both the fill test and the
 * painted image test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "palette/PatternCellTint.h"
#include "platform/render/Contrast.h"

using namespace vz;
using namespace vz::platform;

namespace {

// A tile image as packs paint them: the group's colour lighter at the top, darker at the bottom,
// a light rim along the top edge and transparent rounded corners.
ImagePtr paintedTile(Color base, int w = 64, int h = 32) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Runs from 0 on the top row to 1 on the bottom one. The height must be at least 2, as h -
        // 1 is the divisor.
        const float t = static_cast<float>(y) / (h - 1);
        auto mix = [&](float c) {
            // For c = 0.5 the top is 0.5 + 0.5 * 0.22 = 0.61 and the bottom 0.41. On row 0 the rim
            // then lifts 0.61 to 0.61 * 0.65 + 0.35, about 0.75.
            const float top = c + (1 - c) * 0.22f, bottom = c * 0.82f;
            float v = top + (bottom - top) * t;
            if (y < 2) v = v * 0.65f + 0.35f;  // the rim
            return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255 + 0.5f);
        };
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // Each corner is a 3 by 3 block with alpha 0. Its colour bytes are still written, so
            // only the alpha tells that it is invisible.
            const bool corner = (x < 3 || x >= w - 3) && (y < 3 || y >= h - 3);
            p[0] = mix(base.r), p[1] = mix(base.g), p[2] = mix(base.b), p[3] = corner ? 0 : 255;
        }
    }
    return std::make_shared<Image>(w, h, std::move(px));
}

// The worst contrast of `text` over the opaque rows [y0, y1) of `img` drawn multiplied by `m`.
float worst(const Image& img, int y0, int y1, Color m, Color text) {
    // Opaque pixels lower this value. A band without a single one would return 100 unchanged, so
    // the rows passed in need some opaque pixels.
    float lo = 100;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.width(); ++x) {
            const uint8_t* p = &img.pixels()[(static_cast<size_t>(y) * img.width() + x) * 4];
            // What shows through a pixel that is not fully opaque depends on what lies behind it,
            // so its own colour says nothing about contrast.
            if (p[3] < 255) continue;
            const Color c{p[0] / 255.f * m.r, p[1] / 255.f * m.g, p[2] / 255.f * m.b, 1};
            lo = std::min(lo, Contrast::ratio(text, c));
        }
    return lo;
}

const Color kGroupColours[] = {
    // The content's groups.
    Color::rgba8(0xf2, 0x66, 0x5a),
    Color::rgba8(0xf2, 0xa6, 0x5a),
    Color::rgba8(0x8f, 0x6b, 0xf2),
    Color::rgba8(0x5a, 0xb4, 0xf2),
    Color::rgba8(0x5a, 0xf2, 0xc8),
    Color::rgba8(0xf2, 0xe0, 0x5a),
    Color::rgba8(0xc8, 0xc8, 0xd2),
    Color::rgba8(0x5a, 0xe0, 0xf2),
    Color::rgba8(0xf2, 0x5a, 0xa6),
    // Edges: white, black, the grey where light and dark text read worst, saturated primaries.
    Color{1, 1, 1, 1},
    Color{0, 0, 0, 1},
    Color::rgba8(118, 118, 118),
    Color::rgba8(125, 125, 125),
    Color{0, 0, 1, 1},
    Color{1, 0, 0, 1},
    Color{0, 1, 0, 1},
    Color::rgba8(30, 34, 80),
};

TEST(PatternCellTintTest, AFillOfTheGroupsColourKeepsItWhereverATextColourReads) {
    const PatternCellTint tint;
    for (Color c : kGroupColours) {
        const auto look = tint.lookFor(nullptr, c);
        // One readable text colour is enough, hence the max. Black has to pass here, because its
        // channel sum of 0 could not get any lower in the other branch.
        const bool readsAsIs = std::max(Contrast::ratio(c, tint.lightText),
                                        Contrast::ratio(c, tint.darkText)) >= Contrast::kReadable;
        if (readsAsIs) {
            EXPECT_EQ(look.imageColor, c) << c.r << " " << c.g << " " << c.b;
        } else {
            // Darkened, same hue.
            EXPECT_LT(look.imageColor.r + look.imageColor.g + look.imageColor.b, c.r + c.g + c.b);
        }
        EXPECT_GE(Contrast::ratio(look.numberColor, look.imageColor), Contrast::kReadable);
        EXPECT_GE(Contrast::ratio(look.markColor, look.imageColor), Contrast::kReadable);
        EXPECT_FLOAT_EQ(look.numberContrast, Contrast::ratio(look.numberColor, look.imageColor));
    }
}

TEST(PatternCellTintTest, LabelsOnAPaintedTileImageReadOverEveryRowOfTheirHalf) {
    const PatternCellTint tint;
    for (Color c : kGroupColours) {
        const auto img = paintedTile(c);
        const auto look = tint.lookFor(img.get(), c);
        // With 32 rows the number is checked over rows 0 to 15 and the mark over 16 to 31.
        const int half = img->height() / 2;
        EXPECT_GE(worst(*img, 0, half, look.imageColor, look.numberColor), Contrast::kReadable)
            << c.r << " " << c.g << " " << c.b;
        EXPECT_GE(worst(*img, half, img->height(), look.imageColor, look.markColor), Contrast::kReadable)
            << c.r << " " << c.g << " " << c.b;
        // The image in its own colours (white multiplier) unless that could not be read.
        if (look.imageColor.r < 1) {
            const Color white{1, 1, 1, 1};
            // Tries the four pairings of light and dark text for the two halves. A pairing is only
            // as good as its weaker half, hence min inside max: contrasts of 6 and 3 score 3,
            // while 4 and 5 score 4.
            const float best = [&] {
                float r = 0;
                for (Color up : {tint.lightText, tint.darkText})
                    for (Color low : {tint.lightText, tint.darkText})
                        r = std::max(r, std::min(worst(*img, 0, half, white, up),
                                                 worst(*img, half, img->height(), white, low)));
                return r;
            }();
            EXPECT_LT(best, Contrast::kReadable) << c.r << " " << c.g << " " << c.b;
        }
    }
}

TEST(PatternCellTintTest, AnEmptyOrTransparentImageReadsAsTheGroupsColour) {
    const PatternCellTint tint;
    const Color c = Color::rgba8(0x5a, 0xb4, 0xf2);
    // All bytes are zero, so a reading that ignored alpha would report black instead of the
    // group's colour.
    const auto clear = std::make_shared<Image>(8, 8, std::vector<uint8_t>(8 * 8 * 4, 0));
    const auto b = PatternCellTint::upperBand(*clear, c);
    EXPECT_EQ(b.darkest, c);
    EXPECT_EQ(b.lightest, c);
    // With no pixels at all there is nothing to measure, and the given colour has to come back.
    const auto empty = std::make_shared<Image>(0, 0, std::vector<uint8_t>{});
    EXPECT_EQ(tint.lookFor(empty.get(), c).imageColor, c);
}

}  // namespace
