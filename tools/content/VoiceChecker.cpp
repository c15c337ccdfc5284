#include "content/VoiceChecker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <map>
#include <set>

#include "content/Biquad.h"
#include "content/Fft.h"

namespace vz::tools {

namespace {

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::vector<float> monoSum(const StereoBuffer& b) {
    std::vector<float> m(b.frames());
    for (size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (b.left(i) + b.right(i));
    return m;
}

bool isVoiceGroup(const GroupRecipe& g) { return !g.speechVoice.empty(); }

}  // namespace

std::string VoiceChecker::rhythm(const LoopRecipe& loop) {
    std::string s = std::to_string(loop.bars) + " bars";
    for (const NoteLine& line : loop.notes) {
        s += "; " + std::to_string(line.stepsPerBar) + ":";
        for (const NoteEvent& n : line.notes) {
            char step[48];
            std::snprintf(step, sizeof step, " %g+%g", n.start, n.length);
            s += step;
        }
    }
    return s;
}

std::vector<int> VoiceChecker::ownRhythms(const std::vector<PackRecipe>& packs) {
    std::map<std::string, std::set<size_t>> users;
    for (size_t p = 0; p < packs.size(); ++p) {
        for (const GroupRecipe& g : packs[p].groups) {
            if (!isVoiceGroup(g)) continue;
            for (const LoopRecipe& l : g.loops) {
                if (!l.notes.empty()) users[rhythm(l)].insert(p);
            }
        }
    }
    std::vector<int> own(packs.size(), 0);
    for (size_t p = 0; p < packs.size(); ++p) {
        for (const GroupRecipe& g : packs[p].groups) {
            if (!isVoiceGroup(g)) continue;
            for (const LoopRecipe& l : g.loops) {
                if (!l.notes.empty() && users[rhythm(l)].size() == 1) ++own[p];
            }
        }
    }
    return own;
}

double VoiceChecker::pitchMovementCents(const StereoBuffer& voice, const std::vector<Note>& notes) {
    // Read at half the rate (the voices sing under 1 kHz): a 25 ms window every 10 ms, the
    // period searched within a third of an octave of the note's.
    const std::vector<float> full = monoSum(voice);
    std::vector<float> x(full.size() / 2);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.5f * (full[2 * i] + full[2 * i + 1]);
    const double rate = StereoBuffer::RATE / 2.0;
    const size_t window = static_cast<size_t>(rate * 0.025);
    const size_t hop = static_cast<size_t>(rate * 0.010);
    std::vector<double> spreads;
    for (const Note& n : notes) {
        const double hz = 440.0 * std::pow(2.0, (n.key - 69) / 12.0);
        const size_t lagLo = static_cast<size_t>(std::floor(rate / (hz * std::pow(2.0, 1.0 / 3.0))));
        const size_t lagHi = static_cast<size_t>(std::ceil(rate / (hz / std::pow(2.0, 1.0 / 3.0))));
        const size_t from = n.at / 2;
        const size_t to = std::min(x.size(), (n.at + n.frames) / 2);
        if (to < from + window + lagHi + 2) continue;
        // Frames quieter than 30 dB under the note's loudest are not voiced enough to tell.
        std::vector<std::pair<double, double>> frames;  // cents, energy
        double loudest = 0;
        for (size_t f = from; f + window + lagHi + 1 < to; f += hop) {
            double energy = 0;
            for (size_t i = 0; i < window; ++i) energy += static_cast<double>(x[f + i]) * x[f + i];
            std::vector<double> r(lagHi + 2, 0.0);
            double bestR = 0;
            size_t best = 0;
            for (size_t lag = lagLo - 1; lag <= lagHi + 1; ++lag) {
                double ab = 0, bb = 0;
                for (size_t i = 0; i < window; ++i) {
                    ab += static_cast<double>(x[f + i]) * x[f + i + lag];
                    bb += static_cast<double>(x[f + i + lag]) * x[f + i + lag];
                }
                r[lag] = energy > 0 && bb > 0 ? ab / std::sqrt(energy * bb) : 0;
                if (lag >= lagLo && lag <= lagHi && r[lag] > bestR) {
                    bestR = r[lag];
                    best = lag;
                }
            }
            if (best == 0 || bestR < 0.7) continue;
            const double a = r[best - 1], b = r[best], c = r[best + 1];
            const double denom = a - 2 * b + c;
            const double lag =
                static_cast<double>(best) + (denom < 0 ? std::clamp(0.5 * (a - c) / denom, -0.5, 0.5) : 0.0);
            frames.emplace_back(1200.0 * std::log2(rate / lag / hz), energy);
            loudest = std::max(loudest, energy);
        }
        std::vector<double> cents;
        for (const auto& [c, e] : frames) {
            if (e >= loudest * 1e-3) cents.push_back(c);
        }
        if (cents.size() < 5) continue;
        double mean = 0;
        for (double c : cents) mean += c;
        mean /= static_cast<double>(cents.size());
        double var = 0;
        for (double c : cents) var += (c - mean) * (c - mean);
        spreads.push_back(std::sqrt(var / static_cast<double>(cents.size())));
    }
    return median(spreads);
}

bool VoiceChecker::startsWithConsonant(const std::string& word) {
    // Vowels, and the glides y and w, open without a burst or a hiss in the consonants' band.
    if (word.empty()) return false;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
    return std::string("aeiouyw").find(c) == std::string::npos;
}

std::vector<double> VoiceChecker::consonantRisesDb(const StereoBuffer& loop, const std::vector<Note>& notes) {
    const size_t n = loop.frames();
    if (n == 0 || notes.empty()) return {};
    // The band, filtered round the loop (a second pass, so the filters start settled).
    std::vector<float> band(n);
    Biquad h1(Biquad::Kind::HighPass, 0.707), h2(Biquad::Kind::HighPass, 0.707);
    Biquad l1(Biquad::Kind::LowPass, 0.707), l2(Biquad::Kind::LowPass, 0.707);
    h1.setCutoff(2000.0);
    h2.setCutoff(2000.0);
    l1.setCutoff(8000.0);
    l2.setCutoff(8000.0);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            const float v = l2.processMono(
                l1.processMono(h2.processMono(h1.processMono(0.5f * (loop.left(i) + loop.right(i))))));
            if (pass == 1) band[i] = v;
        }
    }
    auto energy = [&](long from, long frames) {
        double e = 0;
        for (long k = 0; k < frames; ++k) {
            const float v = band[static_cast<size_t>(
                ((from + k) % static_cast<long>(n) + static_cast<long>(n)) % static_cast<long>(n))];
            e += static_cast<double>(v) * v;
        }
        return e / static_cast<double>(frames);
    };
    const long ms = StereoBuffer::RATE / 1000;
    std::vector<double> rises;
    for (const Note& note : notes) {
        const long at = static_cast<long>(note.at);
        const double onset = energy(at, 30 * ms);
        const double before = energy(at - 55 * ms, 50 * ms);
        rises.push_back(10.0 * std::log10((onset + 1e-12) / (before + 1e-12)));
    }
    return rises;
}

double VoiceChecker::consonantLossDb(const StereoBuffer& loop, const StereoBuffer& dry,
                                     const std::vector<Note>& notes, double fullRiseDb) {
    const std::vector<double> wet = consonantRisesDb(loop, notes);
    const std::vector<double> plain = consonantRisesDb(dry, notes);
    if (wet.empty() || wet.size() != plain.size()) return 0;
    double sum = 0;
    int counted = 0;
    for (size_t i = 0; i < wet.size(); ++i) {
        if (!notes[i].consonant) continue;
        sum += std::max(0.0, std::min(plain[i], fullRiseDb) - std::min(wet[i], fullRiseDb));
        ++counted;
    }
    return counted > 0 ? sum / counted : 0;
}

double VoiceChecker::topEndHz(const StereoBuffer& loop) {
    const size_t size = 4096;
    const std::vector<float> x = monoSum(loop);
    if (x.size() < size) return 0;
    std::vector<double> power(size / 2, 0.0);
    std::vector<std::complex<double>> buf(size);
    for (size_t at = 0; at + size <= x.size(); at += size) {
        for (size_t i = 0; i < size; ++i) {
            const double w =
                0.5 - 0.5 * std::cos(2.0 * 3.14159265358979 * static_cast<double>(i) / (size - 1));
            buf[i] = {x[at + i] * w, 0.0};
        }
        Fft::transform(buf);
        for (size_t k = 0; k < size / 2; ++k) power[k] += std::norm(buf[k]);
    }
    const double binHz = static_cast<double>(StereoBuffer::RATE) / size;
    std::vector<std::pair<double, double>> bands;  // centre, power
    for (double centre = 100.0; centre <= 16000.0; centre *= std::pow(2.0, 1.0 / 3.0)) {
        const size_t lo = static_cast<size_t>(centre / std::pow(2.0, 1.0 / 6.0) / binHz);
        const size_t hi =
            std::min(power.size() - 1, static_cast<size_t>(centre * std::pow(2.0, 1.0 / 6.0) / binHz));
        double p = 0;
        for (size_t k = lo; k <= hi; ++k) p += power[k];
        bands.emplace_back(centre, p);
    }
    double loudest = 0;
    for (const auto& b : bands) loudest = std::max(loudest, b.second);
    if (loudest <= 0) return 0;
    double top = 0;
    for (const auto& [centre, p] : bands) {
        if (p >= loudest * 1e-4) top = centre;
    }
    return top;
}

}  // namespace vz::tools
