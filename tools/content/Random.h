#pragma once
// A small seeded generator (SplitMix64): the builder's only randomness, so every build of the same
// recipes gives the same samples.
#include <cstdint>
#include <string_view>

namespace vz::tools {

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    // FNV-1a of a text, to seed from names.
    static uint64_t hash(std::string_view text) {
        uint64_t h = 1469598103934665603ULL;
        for (char c : text) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ULL;
        }
        return h;
    }

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1).
    double bipolar() { return uniform() * 2.0 - 1.0; }

private:
    uint64_t state_;
};

}  // namespace vz::tools
