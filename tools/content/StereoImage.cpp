#include "content/StereoImage.h"

#include <cmath>

namespace vz::tools {

namespace {

struct Powers {
    double mid = 0, side = 0, lr = 0, ll = 0, rr = 0;
};

Powers powers(const StereoBuffer& a) {
    Powers p;
    for (size_t i = 0; i < a.frames(); ++i) {
        const double l = a.left(i), r = a.right(i);
        p.ll += l * l;
        p.rr += r * r;
        p.lr += l * r;
        const double m = 0.5 * (l + r), s = 0.5 * (l - r);
        p.mid += m * m;
        p.side += s * s;
    }
    return p;
}

}  // namespace

StereoImage::Figures StereoImage::measure(const StereoBuffer& audio) {
    const Powers p = powers(audio);
    Figures f;
    if (p.ll > 0 && p.rr > 0) f.correlation = static_cast<float>(p.lr / std::sqrt(p.ll * p.rr));
    // Per-channel mean power is mid + side; the mono sum keeps the mid.
    if (p.mid > 0)
        f.monoLossDb = static_cast<float>(10.0 * std::log10((p.mid + p.side) / p.mid));
    else if (p.side > 0)
        f.monoLossDb = 120.0f;
    return f;
}

bool StereoImage::makeMonoSafe(StereoBuffer& audio, float maxLossDb) {
    Powers p = powers(audio);
    if (p.side <= 0) return false;
    bool changed = false;
    if (p.side > p.mid) {
        for (size_t i = 0; i < audio.frames(); ++i) audio.right(i) = -audio.right(i);
        std::swap(p.mid, p.side);
        changed = true;
    }
    const double allowed = std::pow(10.0, maxLossDb / 10.0) - 1.0;  // side power the mid may carry
    if (p.side > allowed * p.mid) {
        const float w = static_cast<float>(std::sqrt(allowed * p.mid / p.side));
        for (size_t i = 0; i < audio.frames(); ++i) {
            const float m = 0.5f * (audio.left(i) + audio.right(i));
            const float s = 0.5f * (audio.left(i) - audio.right(i)) * w;
            audio.left(i) = m + s;
            audio.right(i) = m - s;
        }
        changed = true;
    }
    return changed;
}

}  // namespace vz::tools
