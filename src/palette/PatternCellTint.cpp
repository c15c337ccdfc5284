/*
 * Chooses how far to darken a pattern cell and whether each of its two labels is light or dark. An
 * image is measured by halves, each reduced to its darkest and lightest row; lookFor then tries
 * darker and darker multipliers, asking readable for the better text colour on each half, until
 * both labels reach the contrast limit. Nothing is cached, so a look depends only on the arguments
 * and the two text colours.
 */
#include "palette/PatternCellTint.h"

#include <algorithm>

#include "platform/render/Contrast.h"

namespace vz {

using platform::Color;
using platform::Contrast;
using platform::Image;

namespace {

PatternCellTint::Band band(const Image& img, int y0, int y1, Color fallback) {
    PatternCellTint::Band b{fallback, fallback};
    // Luminance lies between 0 and 1, so the first row that counts replaces both starting values;
    // if none counts, both ends stay at the fallback.
    float lo = 2, hi = -1;
    const auto& px = img.pixels();
    for (int y = y0; y < y1; ++y) {
        float sum[3] = {0, 0, 0}, weight = 0;
        for (int x = 0; x < img.width(); ++x) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * img.width() + x) * 4];
            const float a = p[3] / 255.f;
            for (int k = 0; k < 3; ++k) sum[k] += a * p[k] / 255.f;
            weight += a;
        }
        // Rows that are mostly the rounded corners' transparency say little about the fill.
        if (weight < 0.5f * img.width()) continue;
        // Dividing by the alpha sum undoes the alpha weighting: a row half opaque red and half
        // clear averages to full red, not to a dark red.
        const Color c{sum[0] / weight, sum[1] / weight, sum[2] / weight, 1};
        const float l = Contrast::luminance(c);
        if (l < lo) lo = l, b.darkest = c;
        if (l > hi) hi = l, b.lightest = c;
    }
    return b;
}

Color times(Color c, Color m) { return {c.r * m.r, c.g * m.g, c.b * m.b, 1}; }

// Of the two text colours, the one whose worst ratio over the band is higher, and that ratio.
std::pair<Color, float> readable(const PatternCellTint& t, PatternCellTint::Band b, Color m) {
    // Both ends are tested because text that reads well on the lightest row may fail on the
    // darkest.
    const Color dark = times(b.darkest, m), light = times(b.lightest, m);
    const float onLight = std::min(Contrast::ratio(t.lightText, dark), Contrast::ratio(t.lightText, light));
    const float onDark = std::min(Contrast::ratio(t.darkText, dark), Contrast::ratio(t.darkText, light));
    return onDark > onLight ? std::pair{t.darkText, onDark} : std::pair{t.lightText, onLight};
}

}  // namespace

PatternCellTint::Band PatternCellTint::upperBand(const Image& img, Color fallback) {
    // Halves split by integer division: 5 rows give 0-1 above and 2-4 below, and a single row
    // leaves the upper band empty, hence the fallback.
    return band(img, 0, img.height() / 2, fallback);
}

PatternCellTint::Band PatternCellTint::lowerBand(const Image& img, Color fallback) {
    return band(img, img.height() / 2, img.height(), fallback);
}

PatternCellTint::Look PatternCellTint::lookFor(const Image* image, Color groupColor) const {
    groupColor.a = 1;
    if (!image || image->width() <= 0 || image->height() <= 0) {
        // White bands times the group colour give the plain fill itself; with an image the roles
        // swap, and a white base starts from the image's own colours.
        const Band fill{Color{1, 1, 1, 1}, Color{1, 1, 1, 1}};
        return lookFor(fill, fill, groupColor);
    }
    return lookFor(upperBand(*image, groupColor), lowerBand(*image, groupColor), Color{1, 1, 1, 1});
}

PatternCellTint::Look PatternCellTint::lookFor(Band upper, Band lower, Color base) const {
    Look look;
    // Darker in small steps until both labels read; near black light text always does.
    for (float k = 1; k > 0; k -= 0.04f) {
        const Color m{base.r * k, base.g * k, base.b * k, 1};
        const auto [number, nr] = readable(*this, upper, m);
        const auto [mark, mr] = readable(*this, lower, m);
        // Stored before the test, so the last shade tried is returned even if the limit is not
        // met.
        look = {m, number, mark, nr, mr};
        if (nr >= Contrast::kReadable && mr >= Contrast::kReadable) break;
    }
    return look;
}

}  // namespace vz
