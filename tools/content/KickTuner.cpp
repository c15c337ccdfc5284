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

double KickTuner::pitchHz(const StereoBuffer& hit) { return pitchHz(hit, std::vector<size_t>{0}, 0.0); }

double KickTuner::pitchHz(const StereoBuffer& loop, const std::vector<size_t>& onsets, double nearHz) {
    // After the attack's pitch drop: the body that rings on is what meets the bass.
    const size_t skip = StereoBuffer::RATE / 25;
    const size_t body = StereoBuffer::RATE * 3 / 10;
    const size_t shortest = StereoBuffer::RATE / 10;
    // The body is under 200 Hz: averaged over 16 frames (a low-pass with its first null at the
    // 2756 Hz it is then read at, so little folds back into the band) and zero-padded to 4k
    // points, bins of 0.67 Hz for a 16th of the work.
    constexpr size_t DECIMATE = 16;
    const size_t size = 4096;
    const double binHz = static_cast<double>(StereoBuffer::RATE) / DECIMATE / size;
    const double low = nearHz > 0 ? std::max(30.0, nearHz / std::numbers::sqrt2) : 30.0;
    const double high = nearHz > 0 ? std::min(200.0, nearHz * std::numbers::sqrt2) : 200.0;
    if (!(low < high)) return 0;
    const size_t lo = static_cast<size_t>(low / binHz), hi = static_cast<size_t>(high / binHz);
    const size_t half = static_cast<size_t>(2.0 / binHz);
    std::vector<size_t> sorted = onsets;
    std::sort(sorted.begin(), sorted.end());
    // Each kick's body: [from, to).
    std::vector<std::pair<size_t, size_t>> bodies;
    bool anyLong = false;
    for (size_t h : sorted) {
        size_t to = std::min(loop.frames(), h + body);
        if (auto next = std::upper_bound(sorted.begin(), sorted.end(), h); next != sorted.end())
            to = std::min(to, *next);
        if (to <= h + skip + StereoBuffer::RATE / 50) continue;
        bodies.emplace_back(h + skip, to);
        anyLong = anyLong || to - h >= shortest;
    }
    std::vector<double> power(hi + half + 2, 0.0);
    std::vector<std::complex<double>> buf(size);
    bool any = false;
    for (auto [from, to] : bodies) {
        if (anyLong && to - (from - skip) < shortest) continue;
        std::fill(buf.begin(), buf.end(), std::complex<double>());
        const size_t n = (to - from) / DECIMATE;
        for (size_t i = 0; i < n; ++i) {
            double sum = 0;
            for (size_t k = 0; k < DECIMATE; ++k) {
                const size_t f = from + i * DECIMATE + k;
                sum += loop.left(f) + loop.right(f);
            }
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (n - 1));
            buf[i] = {0.5 * sum / DECIMATE * w, 0.0};
        }
        Fft::transform(buf);
        for (size_t k = 0; k < power.size(); ++k) power[k] += std::norm(buf[k]);
        any = true;
    }
    if (!any) return 0;
    // The peak of the power spectrum smoothed over 4 Hz: a kick's body often has close peaks
    // whose order flips with the smallest change; smoothed, they count as one.
    std::vector<double> smooth(hi + 2, 0.0);
    for (size_t k = lo - 1; k <= hi + 1; ++k) {
        for (size_t j = k - half; j <= k + half; ++j) smooth[k] += power[j];
    }
    size_t best = 0;
    for (size_t k = lo; k <= hi; ++k) {
        if (best == 0 || smooth[k] > smooth[best]) best = k;
    }
    if (smooth[best] <= 0) return 0;
    const double a = smooth[best - 1], b = smooth[best], c = smooth[best + 1];
    const double denom = a - 2 * b + c;
    // Between bins by the parabola through the peak; at the band's edge, where the spectrum still
    // rises outside it, the edge itself.
    const double shift = denom < 0 ? std::clamp(0.5 * (a - c) / denom, -0.5, 0.5) : 0.0;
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
                          const std::function<StereoBuffer(double tune)>& render, double* hz) {
    static std::mutex mutex;
    static std::map<std::string, std::pair<double, double>> tunes;  // tune, pitch
    const std::string id = name + "@" + key;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto it = tunes.find(id); it != tunes.end()) {
            if (hz != nullptr) *hz = it->second.second;
            return it->second.first;
        }
    }
    double tune = 0;
    double pitch = 0;
    for (int round = 0; round < 4; ++round) {
        pitch = pitchHz(render(tune));
        const double off = semitonesToKey(pitch, key);
        if (std::fabs(off) < 0.1) break;
        tune = std::clamp(tune + off, -6.0, 6.0);
        if (round == 3) pitch = pitchHz(render(tune));
    }
    std::lock_guard<std::mutex> lock(mutex);
    const auto& kept = tunes.emplace(id, std::make_pair(tune, pitch)).first->second;
    if (hz != nullptr) *hz = kept.second;
    return kept.first;
}

}  // namespace vz::tools
