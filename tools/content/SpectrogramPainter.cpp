/*
 * Draws each strip as a picture of its sound over time and saves them all as one PNG. The longest
 * strip sets a time span shared by all, so a pixel column means the same moment in each strip and
 * shorter audio wraps around. For each column, a windowed stretch of mono audio goes through the
 * FFT, the bins are gathered into log-spaced rows, and their level in dB picks a colour. Bar and
 * strip lines are painted last, over the finished pixels.
 */
#include "content/SpectrogramPainter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "content/Fft.h"

namespace vz::tools {

namespace {

// Dark blue through magenta to yellow.
void colour(float t, Uint8* rgb) {
    // Levels outside the drawn range arrive here too and take an end colour. Red fills over the
    // lower half of t, green over the upper half, and blue peaks near the middle.
    t = std::clamp(t, 0.0f, 1.0f);
    rgb[0] = static_cast<Uint8>(255 * std::clamp(t * 2.0f, 0.0f, 1.0f));
    rgb[1] = static_cast<Uint8>(255 * std::clamp(t * 2.0f - 1.0f, 0.0f, 1.0f));
    rgb[2] = static_cast<Uint8>(
        255 * std::clamp(0.35f + std::sin(t * std::numbers::pi_v<float>) * 0.6f - t * 0.3f, 0.0f, 1.0f));
}

}  // namespace

bool SpectrogramPainter::paint(const std::vector<Strip>& strips, size_t barFrames,
                               const std::filesystem::path& file, std::string& error, int width,
                               int stripHeight) {
    size_t span = 0;
    for (const Strip& s : strips) {
        if (s.audio != nullptr) span = std::max(span, s.audio->frames());
    }
    // This also catches strips whose audio is all null or empty, and keeps the bar-line division
    // by span from dividing by zero.
    if (span == 0 || strips.empty()) {
        error = "nothing to draw";
        return false;
    }
    const int height = stripHeight * static_cast<int>(strips.size());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        error = SDL_GetError();
        return false;
    }
    const size_t size = 2048;
    const double lo = std::log(30.0), hi = std::log(16000.0);
    std::vector<std::complex<double>> buf(size);
    for (size_t si = 0; si < strips.size(); ++si) {
        const StereoBuffer* audio = strips[si].audio;
        for (int x = 0; x < width; ++x) {
            // A strip without audio keeps -120 dB, which paints as the darkest colour.
            std::vector<float> column(static_cast<size_t>(stripHeight), -120.0f);
            if (audio != nullptr && !audio->empty()) {
                const size_t centre =
                    static_cast<size_t>(static_cast<double>(x) / width * static_cast<double>(span));
                for (size_t i = 0; i < size; ++i) {
                    // The window is centred on the column and wraps around the loop. Adding four
                    // whole lengths leaves the remainder unchanged and, from 256 frames up,
                    // offsets the 1024 subtracted.
                    const size_t f = (centre + audio->frames() * 4 + i - size / 2) % audio->frames();
                    const float w = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * i / (size - 1));
                    buf[i] = {0.5 * (audio->left(f) + audio->right(f)) * w, 0.0};
                }
                Fft::transform(buf);
                for (int y = 0; y < stripHeight; ++y) {
                    // Each pixel row covers a band of bins; take its strongest.
                    const double f0 = std::exp(lo + (hi - lo) * y / stripHeight);
                    const double f1 = std::exp(lo + (hi - lo) * (y + 1) / stripHeight);
                    const size_t b0 = static_cast<size_t>(f0 * size / StereoBuffer::RATE);
                    // Low rows are narrower than a bin, so each gets at least one: at 128 rows,
                    // row 0 spans 30 to 31.5 Hz, both ends fall in bin 1, and b1 becomes 2.
                    const size_t b1 = std::max(b0 + 1, static_cast<size_t>(f1 * size / StereoBuffer::RATE));
                    float p = 0;
                    for (size_t b = b0; b < b1 && b < size / 2; ++b)
                        p = std::max(p, static_cast<float>(std::norm(buf[b])));
                    // A full-scale sine under this window peaks near size / 4, so its power
                    // divided by size² / 16 reads about 0 dB. The 1e-12 keeps silence at -120 dB
                    // instead of log of zero.
                    column[static_cast<size_t>(y)] = 10.0f * std::log10(p / (size * size / 16.0f) + 1e-12f);
                }
            }
            for (int y = 0; y < stripHeight; ++y) {
                // Row 0 of the column is the lowest frequency but the image starts at the top, so
                // rows are flipped within the strip.
                const int py = static_cast<int>(si) * stripHeight + (stripHeight - 1 - y);
                Uint8* px = static_cast<Uint8*>(surface->pixels) + py * surface->pitch + x * 4;
                // -90 dB maps to 0 and -6 dB to 1; -48 dB lands at 0.5.
                colour((column[static_cast<size_t>(y)] + 90.0f) / 84.0f, px);
                px[3] = 255;
            }
        }
        // Bar lines, and a line between strips.
        for (size_t bar = 0; barFrames > 0 && bar * barFrames < span; ++bar) {
            const int x = static_cast<int>(static_cast<double>(bar * barFrames) / span * width);
            for (int y = 0; y < stripHeight; y += 2) {
                Uint8* px = static_cast<Uint8*>(surface->pixels) +
                            (static_cast<int>(si) * stripHeight + y) * surface->pitch + x * 4;
                px[0] = px[1] = px[2] = 255;
            }
        }
        for (int x = 0; x < width; ++x) {
            Uint8* px = static_cast<Uint8*>(surface->pixels) +
                        (static_cast<int>(si) * stripHeight) * surface->pitch + x * 4;
            px[0] = px[1] = px[2] = 200;
        }
    }
    const bool ok = IMG_SavePNG(surface, file.c_str()) == 0;
    if (!ok) error = IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace vz::tools
