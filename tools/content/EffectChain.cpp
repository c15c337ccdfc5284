#include "content/EffectChain.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "content/Biquad.h"
#include "content/Reverb.h"

namespace vz::tools {

namespace {

constexpr double SPACE_LOW_CUT_HZ = 150.0;

// The whole text must be a finite number: "3x", "nan" and "1e999" are refused. Empty text needs
// its own test, because strtod then stops at the very place where the string ends.
std::optional<double> number(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "3/16" → 0.1875 of a bar; "0.25" → 0.25.
std::optional<double> barFraction(const std::string& s) {
    const size_t slash = s.find('/');
    if (slash == std::string::npos) return number(s);
    const auto a = number(s.substr(0, slash));
    const auto b = number(s.substr(slash + 1));
    // A zero or negative divisor is refused here; the range of the result is left to check().
    if (!a || !b || *b <= 0) return std::nullopt;
    return *a / *b;
}

// "800" or "300>6000".
bool sweep(const std::string& s, double& from, double& to) {
    const size_t gt = s.find('>');
    // Without a '>' the whole text is taken and both ends are equal, which filter() reads as a
    // fixed cutoff. The limits of 20 and 20000 also keep the ratio of the ends positive and
    // finite. On failure `from` and `to` are not written.
    const auto a = number(s.substr(0, gt));
    const auto b = gt == std::string::npos ? a : number(s.substr(gt + 1));
    if (!a || !b || *a < 20 || *b < 20 || *a > 20000 || *b > 20000) return false;
    from = *a;
    to = *b;
    return true;
}

// The fallback covers a missing argument as well as one that is not a number, so check() has to
// test the text itself to tell the two apart.
double arg(const EffectSpec& e, size_t i, double fallback) {
    if (i >= e.args.size()) return fallback;
    return number(e.args[i]).value_or(fallback);
}

// Runs `step` over enough passes of the loop to settle its memory, keeping the last pass.
void periodic(StereoBuffer& loop, size_t settleFrames,
              const std::function<void(size_t, float&, float&)>& step) {
    const size_t n = loop.frames();
    if (n == 0) return;
    // One pass to keep plus enough whole passes to cover settleFrames, rounded up. For a loop of
    // 88200 frames, settling over 22050 gives 2 passes and over 220500 gives 4.
    const size_t passes = 1 + (settleFrames + n - 1) / n;
    StereoBuffer out(n);
    for (size_t p = 0; p < passes; ++p) {
        const bool last = p + 1 == passes;
        for (size_t i = 0; i < n; ++i) {
            // Each pass reads the untouched input, as the result goes to `out`; writing in place
            // would run the effect over its own output. The state that `step` captured carries
            // over from pass to pass.
            float l = loop.left(i);
            float r = loop.right(i);
            step(i, l, r);
            if (last) {
                out.left(i) = l;
                out.right(i) = r;
            }
        }
    }
    loop = std::move(out);
}

// Multiplies by a gain curve that is itself made periodic and slope-limited (no steps, no clicks).
void applyGain(StereoBuffer& loop, const std::vector<float>& target, size_t rampFrames) {
    const size_t n = loop.frames();
    // The gain moves by at most this much per frame, so a full swing from 0 to 1 takes rampFrames:
    // with 110 frames a step is about 0.009.
    const float maxStep = 1.0f / static_cast<float>(std::max<size_t>(1, rampFrames));
    // Needs a target of the loop's length and at least one frame; apply() returns early for an
    // empty loop.
    float g = target[n - 1];
    std::vector<float> gain(n);
    // The first pass finds where the limited gain stands at the end of the loop, and the second
    // starts from there and overwrites the curve, so the ramps carry across the seam.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            const float d = std::clamp(target[i] - g, -maxStep, maxStep);
            g += d;
            gain[i] = g;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        loop.left(i) *= gain[i];
        loop.right(i) *= gain[i];
    }
}

void filter(StereoBuffer& loop, Biquad::Kind kind, double from, double to, double q) {
    Biquad f(kind, q);
    const size_t n = loop.frames();
    const bool moving = from != to;
    f.setCutoff(from);
    // Half a second of settling lets the filter's state at the first frame be the one left by the
    // end of the loop.
    periodic(loop, StereoBuffer::RATE / 2, [&](size_t i, float& l, float& r) {
        // The cutoff moves every 32 frames rather than at each one, to spare recomputing
        // coefficients. It moves by equal ratios, which the ear hears as even: 300>6000 is at
        // about 1342 Hz halfway, not 3150.
        if (moving && i % 32 == 0) {
            const double t = static_cast<double>(i) / static_cast<double>(n);
            f.setCutoff(from * std::pow(to / from, t));
        }
        f.process(l, r);
    });
}

void delay(StereoBuffer& loop, size_t delayFrames, float feedback, float mix, bool pingPong) {
    std::vector<float> lineL(delayFrames, 0.0f), lineR(delayFrames, 0.0f);
    size_t pos = 0;
    // Counts the repeats until an echo falls to a thousandth (-60 dB): feedback 0.5 needs about
    // 10. The floor of 0.01 keeps the logarithm away from zero, and check() keeps feedback below
    // 0.95, so the divisor stays negative.
    const double decayPasses = std::log(0.001) / std::log(std::max(0.01f, feedback));
    const size_t settle = static_cast<size_t>(decayPasses * static_cast<double>(delayFrames)) + delayFrames;
    // Capped at 12 seconds, so a long delay with strong feedback does not multiply the passes
    // without bound.
    periodic(loop, std::min<size_t>(settle, StereoBuffer::RATE * 12), [&](size_t, float& l, float& r) {
        // The slot is read before it is overwritten, so it holds what was stored exactly
        // delayFrames ago.
        const float dl = lineL[pos];
        const float dr = lineR[pos];
        // Both channels enter on the left and the lines feed each other. With feedback 0.5, a
        // centred click of 1 echoes at 1 on the left, then 0.5 on the right, then 0.25 on the
        // left.
        if (pingPong) {
            lineL[pos] = (l + r) * 0.5f + dr * feedback;
            lineR[pos] = dl * feedback;
        } else {
            lineL[pos] = l + dl * feedback;
            lineR[pos] = r + dr * feedback;
        }
        if (++pos == delayFrames) pos = 0;
        l += dl * mix;
        r += dr * mix;
    });
}

void space(StereoBuffer& loop, float mix, float size, float damp) {
    Reverb rv(size, damp);
    // The room kept out of the low end, as a mixer would: there its combs ring at their own
    // pitches (multiples of 27 to 40 Hz), muddy the bass and pull a kick's boom off its note.
    Biquad lowCut(Biquad::Kind::HighPass, 0.707);
    lowCut.setCutoff(SPACE_LOW_CUT_HZ);
    periodic(loop, StereoBuffer::RATE * 5, [&](size_t, float& l, float& r) {
        float wl = 0, wr = 0;
        rv.process(l, r, wl, wr);
        lowCut.process(wl, wr);
        l = l * (1.0f - mix * 0.5f) + wl * mix;
        r = r * (1.0f - mix * 0.5f) + wr * mix;
    });
}

void wobble(StereoBuffer& loop, size_t barFrames, double cents) {
    // A delay swept by one sine per bar: the pitch drifts by up to `cents` like a worn tape.
    const double depth = cents / 1731.0 * static_cast<double>(barFrames) / (2.0 * std::numbers::pi);
    // Depth follows from the slope of the sine: its steepest change per frame is depth * 2 pi /
    // barFrames, and a speed change x is about 1731 * x cents. Ten cents over a bar of 88200
    // frames give a depth of 81 frames, so the delay runs from 2 to 164 and the line holds 170.
    const size_t size = static_cast<size_t>(depth * 2 + 8);
    std::vector<float> lineL(size, 0.0f), lineR(size, 0.0f);
    size_t w = 0;
    periodic(loop, size * 2, [&](size_t i, float& l, float& r) {
        lineL[w] = l;
        lineR[w] = r;
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(i % barFrames) / barFrames;
        // At least 2 frames of delay, so both samples used for interpolation lie behind the one
        // just written.
        const double d = depth * (1.0 + std::sin(phase)) + 2.0;
        // Adding the size keeps the position positive before it is cast to an unsigned index.
        const double readPos = static_cast<double>(w) - d + static_cast<double>(size);
        const size_t i0 = static_cast<size_t>(readPos) % size;
        const size_t i1 = (i0 + 1) % size;
        const float frac = static_cast<float>(readPos - std::floor(readPos));
        l = lineL[i0] + (lineL[i1] - lineL[i0]) * frac;
        r = lineR[i0] + (lineR[i1] - lineR[i0]) * frac;
        if (++w == size) w = 0;
    });
}

// A look-ahead peak limiter that takes `reduceDb` off the loop's peaks: the gain needed at every
// frame is taken as a minimum over the next 1.5 ms, released over `releaseMs` and smoothed over the
// same 1.5 ms, so it is already down when a peak arrives and never steps. Read circularly
// (periodic). A short release takes only the attack of a hit; a long one turns the whole hit down.
void limit(StereoBuffer& loop, double reduceDb, double releaseMs) {
    const size_t n = loop.frames();
    const float peak = loop.peak();
    if (peak <= 0 || n < 2) return;
    // Relative to the loop's own peak, so the same setting works alike on quiet and loud loops: 6
    // dB puts the ceiling at about half of the peak.
    const float ceiling = peak * static_cast<float>(std::pow(10.0, -reduceDb / 20.0));
    const size_t look = 64;
    std::vector<float> need(n), held(n), gain(n);
    for (size_t i = 0; i < n; ++i) {
        const float a = std::max(std::fabs(loop.left(i)), std::fabs(loop.right(i)));
        need[i] = a > ceiling ? ceiling / a : 1.0f;
    }
    // Minimum over need[i .. i+look) read circularly, in blocks of `look`: the suffix minimum of
    // i's block and the prefix minimum of the next block up to i+look-1.
    {
        // The extra `look` frames repeat the loop's start, so windows near the end see the peaks
        // that follow after the seam.
        const size_t m = n + look;
        std::vector<float> pre(m), suf(m);
        for (size_t i = 0; i < m; ++i)
            pre[i] = i % look == 0 ? need[i % n] : std::min(pre[i - 1], need[i % n]);
        for (size_t i = m; i-- > 0;)
            suf[i] = (i + 1) % look == 0 || i + 1 == m ? need[i % n] : std::min(suf[i + 1], need[i % n]);
        // Two lookups replace a scan of 64 values. For i = 10, the suffix covers frames 10 to 63
        // and the prefix at 73 covers 64 to 73.
        for (size_t i = 0; i < n; ++i) held[i] = std::min(suf[i], pre[i + look - 1]);
    }
    // Per-frame share of the remaining way back to full gain; after releaseMs about 63 percent of
    // the reduction has been given back.
    const float release =
        1.0f - std::exp(-1.0f / (static_cast<float>(releaseMs / 1000.0) * StereoBuffer::RATE));
    float g = 1.0f;
    // The first pass only brings `g` to its value at the end of the loop. The second stores the
    // result, and must be the one to do so, since both need the original minimums as input.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            g = std::min(held[i], g + (1.0f - g) * release);
            if (pass == 1) held[i] = g;
        }
    }
    double sum = 0;
    for (size_t k = 0; k < look; ++k) sum += held[(n - k) % n];
    for (size_t i = 0; i < n; ++i) {
        sum += held[i] - held[(i + n - look) % n];
        gain[i] = static_cast<float>(sum / look);
    }
    for (size_t i = 0; i < n; ++i) {
        loop.left(i) *= gain[i];
        loop.right(i) *= gain[i];
    }
}

}  // namespace

// Returns empty text for a usable effect, otherwise its usage line, to which apply() adds the
// recipe line number. It also guards apply(), which dereferences parsed fractions without testing
// them again.
std::string EffectChain::check(const EffectSpec& e) {
    const std::string& n = e.name;
    const size_t argc = e.args.size();
    double a = 0, b = 0;
    // Starts at a given index because a filter's first argument may be a sweep such as "300>6000",
    // which is not a plain number.
    auto numbersOk = [&](size_t from) {
        for (size_t i = from; i < argc; ++i) {
            if (!number(e.args[i])) return false;
        }
        return true;
    };
    if (n == "lowpass" || n == "highpass" || n == "bandpass") {
        if (argc < 1 || argc > 2 || !sweep(e.args[0], a, b) || !numbersOk(1)) return n + " HZ[>HZ] [Q]";
    } else if (n == "delay") {
        // The time must lie above 0 and at most at one bar. A fourth argument can only be
        // "pingpong", so apply() need only look at the count.
        const auto t = argc >= 1 ? barFraction(e.args[0]) : std::nullopt;
        if (argc < 3 || argc > 4 || !t || *t <= 0 || *t > 1 || !number(e.args[1]) || !number(e.args[2]) ||
            arg(e, 1, 0) >= 0.95 || (argc == 4 && e.args[3] != "pingpong"))
            return "delay BARS(3/16) FEEDBACK MIX [pingpong]";
    } else if (n == "drive") {
        // The amount must be above zero because apply() divides by its tanh.
        if (argc != 1 || !numbersOk(0) || arg(e, 0, 0) <= 0) return "drive AMOUNT";
    } else if (n == "crush") {
        if (argc < 1 || argc > 2 || !numbersOk(0) || arg(e, 0, 0) < 2 || arg(e, 0, 0) > 16)
            return "crush BITS [HOLD]";
    } else if (n == "gate") {
        if (argc != 1 || e.args[0].find_first_not_of("x.") != std::string::npos)
            return "gate PATTERN (x and .)";
    } else if (n == "duck") {
        if (argc < 1 || argc > 2 || !numbersOk(0) || arg(e, 0, 0) <= 0 || arg(e, 0, 0) > 1)
            return "duck DEPTH [RECOVERY]";
    } else if (n == "reverse") {
        if (argc != 0) return "reverse";
    } else if (n == "pan") {
        if (argc != 1 || !numbersOk(0) || std::fabs(arg(e, 0, 0)) > 1) return "pan -1..1";
    } else if (n == "width") {
        if (argc != 1 || !numbersOk(0) || arg(e, 0, -1) < 0 || arg(e, 0, 0) > 2) return "width 0..2";
    } else if (n == "env") {
        static const char* shapes[] = {"rise", "fall", "swell", "dip"};
        if (argc != 1 || std::find(std::begin(shapes), std::end(shapes), e.args[0]) == std::end(shapes))
            return "env rise|fall|swell|dip";
    } else if (n == "tremolo") {
        const auto t = argc >= 1 ? barFraction(e.args[0]) : std::nullopt;
        if (argc != 2 || !t || *t <= 0 || !number(e.args[1])) return "tremolo BARS(1/8) DEPTH";
    } else if (n == "wobble") {
        if (argc != 1 || !numbersOk(0) || arg(e, 0, 0) <= 0 || arg(e, 0, 0) > 60) return "wobble CENTS";
    } else if (n == "limit") {
        if (argc < 1 || argc > 2 || !numbersOk(0) || arg(e, 0, -1) < 0 || arg(e, 0, 0) > 20 ||
            (argc == 2 && (arg(e, 1, 0) < 5 || arg(e, 1, 0) > 500)))
            return "limit DB (0..20) [RELEASE_MS (5..500)]";
    } else if (n == "space") {
        if (argc < 1 || argc > 3 || !numbersOk(0)) return "space MIX [SIZE] [DAMP]";
    } else {
        return "unknown effect '" + n + "'";
    }
    return {};
}

// On failure the loop keeps the effects that came before the bad one, so the caller should not use
// it. An empty loop succeeds without its effects being checked.
bool EffectChain::apply(StereoBuffer& loop, const std::vector<EffectSpec>& effects, size_t barFrames,
                        std::string& error) {
    const size_t n = loop.frames();
    if (n == 0) return true;
    for (const EffectSpec& e : effects) {
        if (std::string why = check(e); !why.empty()) {
            error = "line " + std::to_string(e.line) + ": " + why;
            return false;
        }
        const std::string& name = e.name;
        if (name == "lowpass" || name == "highpass" || name == "bandpass") {
            double from = 0, to = 0;
            sweep(e.args[0], from, to);
            const auto kind = name == "lowpass"    ? Biquad::Kind::LowPass
                              : name == "highpass" ? Biquad::Kind::HighPass
                                                   : Biquad::Kind::BandPass;
            filter(loop, kind, from, to, arg(e, 1, 0.707));
        } else if (name == "delay") {
            const size_t frames = static_cast<size_t>(std::lround(*barFraction(e.args[0]) * barFrames));
            // At least one frame, because the delay line cannot have length zero when a tiny
            // fraction rounds down.
            delay(loop, std::max<size_t>(1, frames), static_cast<float>(arg(e, 1, 0.3)),
                  static_cast<float>(arg(e, 2, 0.3)), e.args.size() == 4);
        } else if (name == "drive") {
            // Driven from full scale whatever the level it arrives at, so AMOUNT means the same
            // saturation for every loop; the level is given back afterwards.
            const float a = static_cast<float>(arg(e, 0, 1));
            const float peak = loop.peak();
            // A silent loop would divide by zero; it skips only this effect and goes on to the
            // next.
            if (peak <= 0) continue;
            // Scaled so that the peak comes out where it went in while quieter samples rise: with
            // an amount of 2, a sample at half the peak ends at about 0.79 of it.
            const float norm = peak / std::tanh(a);
            for (size_t i = 0; i < n * 2; ++i) loop.data()[i] = std::tanh(loop.data()[i] / peak * a) * norm;
        } else if (name == "crush") {
            // One bit goes to the sign: 8 bits give 128 steps up to full scale, so 0.3 becomes
            // 38/128, about 0.297.
            const float levels = std::pow(2.0f, static_cast<float>(arg(e, 0, 12)) - 1.0f);
            const size_t hold = static_cast<size_t>(std::max(1.0, arg(e, 1, 1)));
            float hl = 0, hr = 0;
            for (size_t i = 0; i < n; ++i) {
                // A value is taken every `hold` frames and repeated in between, which lowers the
                // effective sample rate. Frame 0 takes one too, so the initial zeros are not
                // heard.
                if (i % hold == 0) {
                    hl = std::round(loop.left(i) * levels) / levels;
                    hr = std::round(loop.right(i) * levels) / levels;
                }
                loop.left(i) = hl;
                loop.right(i) = hr;
            }
        } else if (name == "gate") {
            const std::string& pat = e.args[0];
            std::vector<float> target(n);
            // The pattern spans one bar and repeats: 16 characters over 88200 frames make steps of
            // 5512.5 frames, kept fractional so that later steps do not drift.
            const double stepFrames = static_cast<double>(barFrames) / static_cast<double>(pat.size());
            for (size_t i = 0; i < n; ++i) {
                const size_t s =
                    static_cast<size_t>(static_cast<double>(i % barFrames) / stepFrames) % pat.size();
                target[i] = pat[s] == 'x' ? 1.0f : 0.0f;
            }
            applyGain(loop, target, StereoBuffer::RATE / 400);
        } else if (name == "duck") {
            const double depth = arg(e, 0, 0.5);
            // The lower limit keeps the division by the recovery below away from zero.
            const double recovery = std::clamp(arg(e, 1, 0.6), 0.05, 1.0);
            const double beat = static_cast<double>(barFrames) / 4.0;
            std::vector<float> target(n);
            for (size_t i = 0; i < n; ++i) {
                // The gain drops at each quarter of a bar and comes back along a curve. With depth
                // 0.8 and recovery 0.5 it is 0.2 on the beat, 0.8 a quarter into it and 1 from the
                // middle on.
                const double p = std::fmod(static_cast<double>(i), beat) / beat;
                const double rise = std::min(1.0, p / recovery);
                target[i] = static_cast<float>(1.0 - depth * (1.0 - rise) * (1.0 - rise));
            }
            applyGain(loop, target, StereoBuffer::RATE / 300);
        } else if (name == "reverse") {
            loop.reverse();
        } else if (name == "pan") {
            // Equal-power panning, scaled by the root of 2 so that the centre leaves the level
            // unchanged; hard right silences the left and raises the right to about 1.41.
            const double p = arg(e, 0, 0);
            const float gl =
                static_cast<float>(std::cos((p + 1) * std::numbers::pi / 4) * std::numbers::sqrt2);
            const float gr =
                static_cast<float>(std::sin((p + 1) * std::numbers::pi / 4) * std::numbers::sqrt2);
            for (size_t i = 0; i < n; ++i) {
                loop.left(i) *= gl;
                loop.right(i) *= gr;
            }
        } else if (name == "width") {
            // Scales only the difference of the channels: 0 gives mono, 1 changes nothing, and 2
            // turns 0.6 and 0.2 into 0.8 and 0.
            const float w = static_cast<float>(arg(e, 0, 1));
            for (size_t i = 0; i < n; ++i) {
                const float mid = (loop.left(i) + loop.right(i)) * 0.5f;
                const float side = (loop.left(i) - loop.right(i)) * 0.5f * w;
                loop.left(i) = mid + side;
                loop.right(i) = mid - side;
            }
        } else if (name == "env") {
            const std::string& shape = e.args[0];
            std::vector<float> target(n);
            for (size_t i = 0; i < n; ++i) {
                // The shape runs once over the whole loop, not per bar. A rise is at 0.25 halfway,
                // and a dip goes down to 0.15 in the middle.
                const double t = static_cast<double>(i) / static_cast<double>(n);
                double g = 1.0;
                if (shape == "rise")
                    g = t * t;
                else if (shape == "fall")
                    g = (1 - t) * (1 - t);
                else if (shape == "swell")
                    g = std::pow(std::sin(std::numbers::pi * t), 2.0);
                else
                    g = 1.0 - 0.85 * std::pow(std::sin(std::numbers::pi * t), 2.0);
                target[i] = static_cast<float>(g);
            }
            // A riser's jump from full back to silence at the seam is eased over 4 ms.
            applyGain(loop, target, StereoBuffer::RATE / 250);
        } else if (name == "tremolo") {
            const double period = *barFraction(e.args[0]) * static_cast<double>(barFrames);
            const double depth = std::clamp(arg(e, 1, 0.3), 0.0, 1.0);
            // Whole cycles over the loop, so the wave meets itself at the seam.
            const double cycles = std::max(1.0, std::round(static_cast<double>(n) / period));
            // A period of 3/16 of a bar fits a one-bar loop 5.33 times and becomes 5 cycles. The
            // gain starts at 1 and falls to 1 - depth in mid-cycle.
            for (size_t i = 0; i < n; ++i) {
                const double ph = 2.0 * std::numbers::pi * cycles * static_cast<double>(i) / n;
                const float g = static_cast<float>(1.0 - depth * (0.5 - 0.5 * std::cos(ph)));
                loop.left(i) *= g;
                loop.right(i) *= g;
            }
        } else if (name == "wobble") {
            wobble(loop, barFrames, arg(e, 0, 10));
        } else if (name == "limit") {
            limit(loop, arg(e, 0, 3), arg(e, 1, 80));
        } else if (name == "space") {
            // check() only makes sure that these are numbers, so their range is forced here.
            space(loop, static_cast<float>(std::clamp(arg(e, 0, 0.3), 0.0, 1.0)),
                  static_cast<float>(std::clamp(arg(e, 1, 0.6), 0.0, 1.0)),
                  static_cast<float>(std::clamp(arg(e, 2, 0.4), 0.0, 1.0)));
        }
    }
    return true;
}

}  // namespace vz::tools
