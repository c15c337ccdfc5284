/*
 * Finds how far a kick must be retuned to agree with a key. The hit is rendered, the pitch of its
 * body is read from a smoothed spectrum, and the distance to the nearest root or fifth is added to
 * the tuning, for up to four rounds. The result is cached per name and key, so later calls do not
 * render at all.
 */
#include "content/KickTuner.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <vector>

#include "content/Fft.h"
#include "content/KeyChecker.h"
#include "content/RecipeParser.h"

namespace vz::tools {

bool KickTuner::isKick(const std::string& voice) {
    return voice == "kick" || voice == "kick2" || voice == "kick3" || voice == "kick4";
}

double KickTuner::pitchHz(const StereoBuffer& hit) {
    // After the attack's pitch drop: the body that rings on is what meets the bass.
    const size_t from = StereoBuffer::RATE / 25;
    const size_t to = std::min(hit.frames(), static_cast<size_t>(StereoBuffer::RATE * 3 / 10));
    // Too short a hit has no body to measure. Leaving here also keeps the unsigned to - from from
    // wrapping and n - 1 from being zero.
    if (to <= from + 64) return 0;
    // Zero-padded to 64k frames: bins of 0.67 Hz.
    const size_t size = 65536;
    std::vector<std::complex<double>> buf(size);
    const size_t n = to - from;
    for (size_t i = 0; i < n; ++i) {
        // The Hann window spans the n real frames, not the padding, so the cut-out body starts and
        // ends at zero and the cut does not smear the spectrum.
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (n - 1));
        buf[i] = {0.5 * (hit.left(from + i) + hit.right(from + i)) * w, 0.0};
    }
    Fft::transform(buf);
    // The peak of the power spectrum smoothed over 4 Hz: a kick's body often has close peaks
    // whose order flips with the smallest change; smoothed, they count as one.
    const double binHz = static_cast<double>(StereoBuffer::RATE) / size;
    const size_t lo = static_cast<size_t>(30 / binHz), hi = static_cast<size_t>(200 / binHz);
    const size_t half = static_cast<size_t>(2.0 / binHz);
    std::vector<double> smooth(hi + 2, 0.0);
    // One bin beyond the search range on either side, because the interpolation below reads both
    // neighbours of the peak.
    for (size_t k = lo - 1; k <= hi + 1; ++k) {
        for (size_t j = k - half; j <= k + half; ++j) smooth[k] += std::norm(buf[j]);
    }
    size_t best = 0;
    for (size_t k = lo; k <= hi; ++k) {
        if (best == 0 || smooth[k] > smooth[best]) best = k;
    }
    if (smooth[best] <= 0) return 0;
    // A parabola through the peak and its neighbours places it between bins: 2, 4, 3 gives a shift
    // of 0.5 * (2 - 3) / (2 - 8 + 3), about +0.17 bin.
    const double a = smooth[best - 1], b = smooth[best], c = smooth[best + 1];
    const double denom = a - 2 * b + c;
    const double shift = denom != 0 ? 0.5 * (a - c) / denom : 0.0;
    return (static_cast<double>(best) + shift) * binHz;
}

double KickTuner::semitonesToKey(double hz, const std::string& key) {
    const std::set<int> scale = KeyChecker::scale(key);
    const auto tonic = RecipeParser::noteNumber(key.substr(0, key.find(' ')) + "4");
    if (scale.empty() || !tonic || !(hz > 0)) return 0;
    const double midi = 69.0 + 12.0 * std::log2(hz / 440.0);
    double best = 1e9;
    // For 50 Hz in F minor, midi is about 31.35: F at 29 is 2.35 below and C at 36 is 4.65 above,
    // so the answer is about -2.35.
    for (int target = 12; target < 60; ++target) {
        const int pc = ((target - *tonic) % 12 + 12) % 12;
        if (pc != 0 && pc != 7) continue;
        const double d = target - midi;
        if (std::fabs(d) < std::fabs(best)) best = d;
    }
    // Roots and fifths lie 7 and 5 semitones apart, so a larger distance means the pitch is
    // outside the span of targets.
    return std::fabs(best) <= 3.5 ? best : 0;
}

double KickTuner::tuneFor(const std::string& name, const std::string& key,
                          const std::function<StereoBuffer(double tune)>& render) {
    static std::mutex mutex;
    static std::map<std::string, double> tunes;
    const std::string id = name + "@" + key;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto it = tunes.find(id); it != tunes.end()) return it->second;
    }
    double tune = 0;
    for (int round = 0; round < 4; ++round) {
        // No pitch or an unknown key also comes back as 0, which ends the rounds with the tuning
        // reached so far.
        const double off = semitonesToKey(pitchHz(render(tune)), key);
        if (std::fabs(off) < 0.1) break;
        tune = std::clamp(tune + off, -6.0, 6.0);
    }
    // Rendering runs without the lock, so two threads may work out the same entry; emplace keeps
    // the first and both return it.
    std::lock_guard<std::mutex> lock(mutex);
    return tunes.emplace(id, tune).first->second;
}

}  // namespace vz::tools
