/*
 * Paints pictures pixel by pixel into a float RGBA canvas, converts that to an 8-bit SDL surface
 * and saves it as PNG. A cover is built in layers: the gradient makes the canvas opaque, the motif
 * blends over it, darkening and grain follow, and text goes last onto the converted surface,
 * because SDL_ttf works with surfaces. A tile has no text and takes its alpha from its rounded
 * outline. Opened fonts stay cached until the painter is destroyed.
 */
#include "content/ArtPainter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <vector>

#include "content/Random.h"

namespace vz::tools {

namespace {

using Rgb = std::array<float, 3>;

Rgb mixRgb(const Rgb& a, const Rgb& b, float t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// A float RGBA picture with coverage-based (anti-aliased) drawing.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // The colour mix ignores the alpha already stored, which is exact over opaque pixels;
    // background makes them so before motif blends. Pixels off the canvas are dropped, so shapes
    // may hang over the edge.
    void blend(int x, int y, const Rgb& c, float alpha) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || alpha <= 0) return;
        alpha = std::min(alpha, 1.0f);
        float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
        for (int i = 0; i < 3; ++i) p[i] = p[i] * (1 - alpha) + c[i] * alpha;
        p[3] = p[3] + (1 - p[3]) * alpha;
    }
    // Paints every pixel whose centre has coverage f(x, y) in 0..1.
    template <class F>
    void shade(const Rgb& c, float alpha, F coverage) {
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const float cov = coverage(x + 0.5f, y + 0.5f);
                if (cov > 0) blend(x, y, c, cov * alpha);
            }
        }
    }
    void circle(float cx, float cy, float r, const Rgb& c, float alpha) {
        shade(c, alpha, [&](float x, float y) {
            // Coverage falls from 1 to 0 across one pixel centred on the edge: with r = 10, a
            // distance of 9.5 gives 1, 10 gives 0.5 and 10.5 gives 0.
            return std::clamp(r - std::hypot(x - cx, y - cy) + 0.5f, 0.0f, 1.0f);
        });
    }
    void ring(float cx, float cy, float r, float width, const Rgb& c, float alpha) {
        shade(c, alpha, [&](float x, float y) {
            return std::clamp(width / 2 - std::fabs(std::hypot(x - cx, y - cy) - r) + 0.5f, 0.0f, 1.0f);
        });
    }
    float* pixel(int x, int y) { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }

    SDL_Surface* toSurface() const {
        // RGBA32 means the byte order R, G, B, A on any endianness, so component i can go straight
        // to byte i. The caller owns the result.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
        if (s == nullptr) return nullptr;
        for (int y = 0; y < h_; ++y) {
            auto* row = static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            for (int x = 0; x < w_; ++x) {
                const float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
                for (int i = 0; i < 4; ++i)
                    row[x * 4 + i] = static_cast<Uint8>(std::clamp(std::lround(p[i] * 255.0f), 0L, 255L));
            }
        }
        return s;
    }

private:
    int w_, h_;
    std::vector<float> px_;
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

void background(Canvas& cv, const Rgb& a, const Rgb& b) {
    const float n = static_cast<float>(cv.width() + cv.height());
    for (int y = 0; y < cv.height(); ++y) {
        for (int x = 0; x < cv.width(); ++x) {
            // Moving right counts 0.6 as much as moving down. On a 512 square the divisor is 819.2
            // and the last pixel reaches 817.6, so t ends just under 1.
            const float t = static_cast<float>(x * 0.6f + y) / (n * 0.8f);
            const Rgb c = mixRgb(a, b, std::clamp(t, 0.0f, 1.0f));
            float* p = cv.pixel(x, y);
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 1.0f;
        }
    }
}

void motif(Canvas& cv, const PackRecipe& pack) {
    const Rgb a = pack.coverColors[0];
    const Rgb b = pack.coverColors[1];
    const Rgb white{1, 1, 1};
    const Rgb light = mixRgb(b, white, 0.55f);
    const float S = static_cast<float>(cv.width());
    // Only the blocks motif draws from this generator; its seed comes from the pack name, so the
    // layout follows the name.
    Random rng(Random::hash(pack.packName));
    const std::string& m = pack.coverMotif;
    if (m == "rings") {
        for (int i = 0; i < 7; ++i)
            cv.ring(S * 0.68f, S * 0.34f, S * (0.08f + 0.075f * i), S * 0.018f, light, 0.55f - i * 0.06f);
        cv.circle(S * 0.68f, S * 0.34f, S * 0.05f, white, 0.9f);
    } else if (m == "stripes") {
        for (int i = 0; i < 9; ++i) {
            const float off = S * (-0.3f + 0.16f * i);
            const float w = S * (0.02f + 0.012f * (i % 3));
            cv.shade(i % 2 ? light : white, 0.22f + 0.05f * (i % 3), [&](float x, float y) {
                // A stripe follows the line x = 0.55 y + off. The factor 0.876 is 1 / sqrt(1 +
                // 0.55²), which turns the horizontal offset into the true distance, so w is half
                // the visible width.
                const float d = (x - y * 0.55f - off) * 0.876f;
                return std::clamp(w - std::fabs(d) + 0.5f, 0.0f, 1.0f);
            });
        }
    } else if (m == "grid" || m == "sun") {
        const float horizon = S * 0.56f;
        if (m == "sun") {
            const float cx = S * 0.5f, cy = S * 0.42f, r = S * 0.27f;
            const Rgb top{1.0f, 0.86f, 0.35f};
            cv.shade(top, 1.0f, [&](float x, float y) {
                float cov = std::clamp(r - std::hypot(x - cx, y - cy) + 0.5f, 0.0f, 1.0f);
                // Horizontal cuts through the lower half of the sun, wider towards the bottom.
                if (y > cy) {
                    const float t = (y - cy) / r;
                    const float period = S * 0.045f;
                    // phase runs from 0 to 1 within each band of 0.045 S, about 23 pixels at S =
                    // 512. The cut takes 15% of a band at the centre and about 38% at the horizon,
                    // where t is 0.14 / 0.27 = 0.52.
                    const float phase = std::fmod(y - cy, period) / period;
                    if (phase < 0.15f + 0.45f * t) cov = 0;
                }
                if (y > horizon) cov = 0;
                return cov;
            });
            cv.shade(b, 0.55f, [&](float x, float y) {
                const float cov = std::clamp(r - std::hypot(x - cx, y - cy) + 0.5f, 0.0f, 1.0f);
                return y > cy - r * 0.2f && y < horizon ? cov * (y - (cy - r * 0.2f)) / (r * 1.2f) : 0.0f;
            });
        }
        // Floor: lines to a vanishing point and rows that close up towards the horizon.
        cv.shade(a, 0.85f, [&](float, float y) { return y > horizon ? 1.0f : 0.0f; });
        // The 25 lines stand 0.11 S apart at the bottom edge and meet at the middle of the
        // horizon. The outer ones end beyond the canvas, so that the fan also fills the sides.
        for (int i = -12; i <= 12; ++i) {
            const float bx = S * 0.5f + i * S * 0.11f;
            cv.shade(light, 0.7f, [&](float x, float y) {
                if (y < horizon) return 0.0f;
                const float t = (y - horizon) / (S - horizon);
                const float lx = S * 0.5f + (bx - S * 0.5f) * t;
                return std::clamp(1.2f - std::fabs(x - lx) + 0.5f, 0.0f, 1.0f);
            });
        }
        // Squaring packs the rows near the horizon: k = 1 gives t = 0.016, k = 4 gives 0.25 and k
        // = 8 gives 1, the bottom edge.
        for (int k = 1; k < 9; ++k) {
            const float t = std::pow(k / 8.0f, 2.0f);
            const float ly = horizon + (S - horizon) * t;
            cv.shade(light, 0.7f,
                     [&](float, float y) { return std::clamp(1.2f - std::fabs(y - ly) + 0.5f, 0.0f, 1.0f); });
        }
    } else if (m == "rays") {
        // A sunburst: alternate wedges around a low sun.
        const float cx = S * 0.62f, cy = S * 0.38f;
        // The sine has 12 periods per turn, giving 12 light wedges and 12 gaps. A whole number of
        // periods also hides the jump of atan2 from π to -π. The factor 6 steepens the sine into
        // nearly hard edges.
        cv.shade(white, 0.16f, [&](float x, float y) {
            const float angle = std::atan2(y - cy, x - cx);
            const float w = std::sin(angle * 12.0f);
            return std::clamp(w * 6.0f + 0.5f, 0.0f, 1.0f);
        });
        cv.circle(cx, cy, S * 0.16f, Rgb{1.0f, 0.95f, 0.7f}, 0.95f);
        cv.ring(cx, cy, S * 0.21f, S * 0.012f, white, 0.5f);
    } else if (m == "waves") {
        for (int i = 0; i < 6; ++i) {
            const float base = S * (0.18f + 0.09f * i);
            const float amp = S * (0.03f + 0.01f * i);
            const float freq = 2.0f * std::numbers::pi_v<float> * (1.2f + 0.3f * i) / S;
            cv.shade(i % 2 ? light : white, 0.18f + 0.04f * i, [&](float x, float y) {
                const float cy = base + amp * std::sin(x * freq + i);
                return std::clamp(S * 0.012f - std::fabs(y - cy) + 0.5f, 0.0f, 1.0f);
            });
        }
    } else if (m == "dots") {
        const float step = S / 14.0f;
        for (int gy = 0; gy < 14; ++gy) {
            for (int gx = 0; gx < 14; ++gx) {
                const float cx = (gx + 0.5f) * step, cy = (gy + 0.5f) * step;
                const float d = std::hypot(cx - S * 0.7f, cy - S * 0.3f) / S;
                // Dots shrink away from the point (0.7 S, 0.3 S) but keep at least 8% of full
                // size; d = 0.5 gives 30%.
                const float r = step * 0.42f * std::clamp(1.0f - d * 1.4f, 0.08f, 1.0f);
                cv.circle(cx, cy, r, light, 0.6f);
            }
        }
    } else {  // blocks
        for (int i = 0; i < 14; ++i) {
            // Each block takes five draws in a fixed order. Adding, dropping or swapping a draw
            // changes the layout of every pack that uses this motif.
            const float x0 = static_cast<float>(rng.uniform()) * S * 0.9f;
            const float y0 = static_cast<float>(rng.uniform()) * S * 0.55f;
            const float w = S * (0.08f + 0.25f * static_cast<float>(rng.uniform()));
            const float h = S * (0.04f + 0.12f * static_cast<float>(rng.uniform()));
            const float alpha = 0.15f + 0.35f * static_cast<float>(rng.uniform());
            cv.shade(i % 3 ? light : white, alpha, [&](float x, float y) {
                const float dx = std::min(x - x0, x0 + w - x), dy = std::min(y - y0, y0 + h - y);
                return std::clamp(std::min(dx, dy) + 0.5f, 0.0f, 1.0f);
            });
        }
    }
}

// A darker bottom third (so the title reads) and a faint grain.
void finish(Canvas& cv, uint64_t seed) {
    Random rng(seed);
    const float S = static_cast<float>(cv.height());
    for (int y = 0; y < cv.height(); ++y) {
        // Darkening starts 55% down and grows with the square of t, so no edge shows where it
        // begins. Halfway, t = 0.5 leaves 0.89 of the brightness; the bottom keeps about 0.55.
        const float t = std::clamp((y - S * 0.55f) / (S * 0.45f), 0.0f, 1.0f);
        const float shade = 1.0f - 0.45f * t * t;
        for (int x = 0; x < cv.width(); ++x) {
            float* p = cv.pixel(x, y);
            const float g = static_cast<float>(rng.bipolar()) * 0.012f;
            for (int i = 0; i < 3; ++i) p[i] = std::clamp(p[i] * shade + g, 0.0f, 1.0f);
        }
    }
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

bool blitText(SDL_Surface* target, TTF_Font* font, const std::string& text, int x, int y, SDL_Color color,
              bool shadow) {
    // SDL_ttf treats empty text as an error, so it is accepted here without a call; an empty genre
    // does not fail the cover.
    if (text.empty()) return true;
    if (shadow) {
        Surface s(TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{0, 0, 0, 110}));
        if (!s) return false;
        SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
        SDL_Rect r{x + 2, y + 3, s->w, s->h};
        SDL_BlitSurface(s.get(), nullptr, target, &r);
    }
    Surface s(TTF_RenderUTF8_Blended(font, text.c_str(), color));
    if (!s) return false;
    SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
    SDL_Rect r{x, y, s->w, s->h};
    return SDL_BlitSurface(s.get(), nullptr, target, &r) == 0;
}

std::string upper(std::string s) {
    // toupper needs an unsigned value, as char may be negative for bytes above 127. The default C
    // locale leaves those bytes alone, which keeps UTF-8 intact.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

ArtPainter::ArtPainter(const std::filesystem::path& fontDir) : fontDir_(fontDir) {
    if (TTF_Init() != 0) {
        error_ = std::string("TTF_Init: ") + TTF_GetError();
        return;
    }
    // Set only after TTF_Init succeeded, so that the destructor pairs TTF_Quit with it even when a
    // font is missing.
    ttfStarted_ = true;
    for (const char* face : {"Inter-Bold.otf", "Inter-Medium.otf"}) {
        if (!std::filesystem::exists(fontDir_ / face)) error_ = "missing font " + (fontDir_ / face).string();
    }
}

ArtPainter::~ArtPainter() {
    // Fonts must be closed while the library is still running.
    for (FontEntry& f : fonts_) TTF_CloseFont(f.font);
    if (ttfStarted_) TTF_Quit();
}

// Returns a cached font or opens one and keeps it. The cache owns the pointer, so callers must not
// close it. A failed open is not stored and is tried again next time.
TTF_Font* ArtPainter::fontFor(const std::string& face, int size) {
    for (const FontEntry& f : fonts_) {
        if (f.face == face && f.size == size) return f.font;
    }
    TTF_Font* font = TTF_OpenFont((fontDir_ / face).c_str(), size);
    if (font == nullptr) return nullptr;
    TTF_SetFontKerning(font, 1);
    fonts_.push_back({face, size, font});
    return font;
}

bool ArtPainter::paintCover(const PackRecipe& pack, const std::filesystem::path& file, std::string& error) {
    if (!ok()) {
        error = error_;
        return false;
    }
    Canvas cv(COVER_SIZE, COVER_SIZE);
    background(cv, pack.coverColors[0], pack.coverColors[1]);
    motif(cv, pack);
    finish(cv, Random::hash(pack.packName + "/grain"));
    Surface surface(cv.toSurface());
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    const int margin = 40;
    const int maxWidth = COVER_SIZE - 2 * margin;
    // The largest title size that fits in two lines.
    std::vector<std::string> lines;
    TTF_Font* titleFont = nullptr;
    // Tries 78, 74 and so on down to 38. If no size fits, the wrapping made at 38 stays in lines
    // and is drawn.
    for (int size = 78; size >= 36; size -= 4) {
        titleFont = fontFor("Inter-Bold.otf", size);
        if (titleFont == nullptr) break;
        lines.clear();
        std::string current;
        bool fits = true;
        for (const std::string& w : words(pack.title)) {
            const std::string attempt = current.empty() ? w : current + " " + w;
            int tw = 0, th = 0;
            TTF_SizeUTF8(titleFont, attempt.c_str(), &tw, &th);
            // Greedy wrapping: words join the current line while it fits in 432 pixels. If "Deep
            // Night" fits and "Deep Night Drive" does not, "Deep Night" becomes a line and "Drive"
            // starts the next.
            if (tw <= maxWidth) {
                current = attempt;
                continue;
            }
            // With no current line, the single word is too wide by itself: nothing is stored and
            // the size is rejected.
            if (current.empty())
                fits = false;
            else
                lines.push_back(current);
            current = w;
            TTF_SizeUTF8(titleFont, current.c_str(), &tw, &th);
            if (tw > maxWidth) fits = false;
        }
        if (!current.empty()) lines.push_back(current);
        if (fits && lines.size() <= 2) break;
    }
    TTF_Font* small = fontFor("Inter-Medium.otf", 22);
    if (titleFont == nullptr || small == nullptr) {
        error = std::string("font: ") + TTF_GetError();
        return false;
    }
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Color soft{255, 255, 255, 200};
    const int lineHeight = TTF_FontLineSkip(titleFont);
    const int metaHeight = TTF_FontLineSkip(small);
    // Laid out from the bottom up: margin, small line, gap of 8, title lines. With line heights of
    // 90 and 27 and two title lines, y starts at 257 and reaches 437; the small line then runs
    // from 445 to 472, where the margin begins.
    int y = COVER_SIZE - margin - metaHeight - 8 - lineHeight * static_cast<int>(lines.size());
    bool drawn = blitText(surface.get(), small, upper(pack.genre), margin, margin, soft, true);
    for (const std::string& l : lines) {
        drawn = drawn && blitText(surface.get(), titleFont, l, margin - 3, y, white, true);
        y += lineHeight;
    }
    std::string meta = std::to_string(pack.tempo) + " BPM";
    if (!pack.key.empty()) meta += "  \xC2\xB7  " + upper(pack.key);
    drawn = drawn && blitText(surface.get(), small, meta, margin, y + 8, soft, true);
    if (!drawn) {
        error = std::string("text: ") + TTF_GetError();
        return false;
    }
    if (IMG_SavePNG(surface.get(), file.c_str()) != 0) {
        error = std::string("IMG_SavePNG: ") + IMG_GetError();
        return false;
    }
    return true;
}

// Needs no font and so does not test ok(): tiles can be painted even when the constructor failed.
bool ArtPainter::paintTile(const std::array<float, 4>& color, const std::filesystem::path& file,
                           std::string& error) {
    Canvas cv(TILE_WIDTH, TILE_HEIGHT);
    const Rgb base{color[0], color[1], color[2]};
    const Rgb top = mixRgb(base, Rgb{1, 1, 1}, 0.22f);
    const Rgb bottom = mixRgb(base, Rgb{0, 0, 0}, 0.18f);
    const float w = TILE_WIDTH, h = TILE_HEIGHT, r = TILE_RADIUS;
    auto roundedCoverage = [&](float x, float y, float inset) {
        // Measures the distance beyond an inner rectangle that is r smaller on each side and
        // compares it with r, which rounds the corners. At (0.5, 0.5) with no inset both parts are
        // 23.5, the distance is 33.2 and the coverage 0.
        const float qx = std::max(std::fabs(x - w / 2) - (w / 2 - r - inset), 0.0f);
        const float qy = std::max(std::fabs(y - h / 2) - (h / 2 - r - inset), 0.0f);
        return std::clamp(r - std::hypot(qx, qy) + 0.5f, 0.0f, 1.0f);
    };
    for (int y = 0; y < TILE_HEIGHT; ++y) {
        const Rgb c = mixRgb(top, bottom, static_cast<float>(y) / (h - 1));
        for (int x = 0; x < TILE_WIDTH; ++x) {
            const float cov = roundedCoverage(x + 0.5f, y + 0.5f, 0);
            // Written directly, not blended: the colour is stored even where coverage is 0, so
            // edge pixels do not mix with the black the canvas starts with.
            float* p = cv.pixel(x, y);
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = cov;
        }
    }
    // A thin light rim along the top edge.
    for (int y = 0; y < TILE_HEIGHT; ++y) {
        for (int x = 0; x < TILE_WIDTH; ++x) {
            const float outer = roundedCoverage(x + 0.5f, y + 0.5f, 0);
            const float inner = roundedCoverage(x + 0.5f, y + 0.5f + 2.0f, 2.0f);
            const float rim = std::max(0.0f, outer - inner) * (1.0f - static_cast<float>(y) / h);
            float* p = cv.pixel(x, y);
            for (int i = 0; i < 3; ++i) p[i] = p[i] * (1 - rim * 0.35f) + rim * 0.35f;
        }
    }
    Surface surface(cv.toSurface());
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    if (IMG_SavePNG(surface.get(), file.c_str()) != 0) {
        error = std::string("IMG_SavePNG: ") + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace vz::tools
