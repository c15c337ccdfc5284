// The offline mix with the rows' gains and the final limiter, on the real packs of the small
// content build: dense fills that go past full scale today come out at most at -1 dBTP, a single
// quiet loop passes bit for bit, a steady fill gets one gain, and the gains scale each cell as
// the engine's mixer does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "export/OfflineMixer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/TruePeakLimiter.h"
#include "platform/audio/TruePeakMeter.h"
#include "platform/codec/AudioDecoder.h"

namespace {

namespace fs = std::filesystem;
using orlenti::Vesmira::comp::TrackList::OfflineMixer;
using vz::audiotest::dB;
using vz::audiotest::truePeak;
using vz::platform::AudioClip;
using vz::platform::AudioDecoder;
using vz::platform::TruePeakLimiter;

struct Pack {
    std::string name;
    int barSamples = 0;
    std::vector<std::vector<std::shared_ptr<const AudioClip>>> groups;  // loops by group
};

std::vector<Pack> smallPacks() {
    std::vector<Pack> packs;
    const char* dir = std::getenv("VZ_CONTENT_SMALL");
    if (!dir || !*dir) return packs;
    for (const auto& e : fs::directory_iterator(fs::path(dir) / "remote" / "packs")) {
        std::ifstream in(e.path() / "pack.json");
        const auto json = nlohmann::json::parse(in, nullptr, false);
        if (!json.is_object()) continue;
        Pack p{e.path().filename().string(), json.value("barSamples", 0), {}};
        for (const auto& g : json["groups"]) {
            auto& loops = p.groups.emplace_back();
            for (const auto& c : g["audioClips"]) {
                auto pcm = AudioDecoder::decodeFileAs((e.path() / c.get<std::string>()).string(), 44100, 2);
                if (pcm) loops.push_back(AudioClip::fromSamples(std::move(pcm->samples), 2));
            }
        }
        packs.push_back(std::move(p));
    }
    return packs;
}

const std::vector<Pack>& packs() {
    static const std::vector<Pack> all = smallPacks();
    return all;
}

// The first `rows` loops of each group stacked from column 0, for `bars` bars (each loop
// repeated along its row).
OfflineMixer fill(const Pack& p, int rows, int bars, bool limiter, bool clamp = true) {
    OfflineMixer mix;
    mix.setLimiter(limiter);
    mix.reset(p.barSamples, int64_t{bars} * p.barSamples);
    std::vector<float> cell;
    for (const auto& loops : p.groups)
        for (int r = 0; r < rows && r < static_cast<int>(loops.size()); ++r) {
            const auto& clip = loops[static_cast<size_t>(r)];
            const int len = std::max<int>(1, static_cast<int>(clip->frames().count() / p.barSamples));
            for (int c = 0; c < bars; c += len) mix.addCell(*clip, c, false, cell);
        }
    if (clamp) mix.clampTouched();
    return mix;
}

std::vector<float> samples(const OfflineMixer& m) {
    return {m.exportSamples().begin(), m.exportSamples().end()};
}

TEST(MixLimiterTest, DenseFillsOfTheRealPacksThatClipTodayComeOutAtMostAtMinusOneDbTP) {
    if (packs().empty()) GTEST_SKIP() << "VZ_CONTENT_SMALL does not name a content build";
    int loud = 0;
    for (const Pack& p : packs())
        for (int rows : {1, 2, 3}) {
            SCOPED_TRACE(p.name + ", " + std::to_string(rows) + " loops a group");
            const auto plain = samples(fill(p, rows, 4, false, false));
            float most = 0;
            for (float v : plain) most = std::max(most, std::fabs(v));
            if (most <= 1.0f) continue;  // below full scale today: not a case for this table
            ++loud;
            const auto out = samples(fill(p, rows, 4, true));
            EXPECT_LE(dB(truePeak(out)), -1.0) << "peak " << dB(most) << " dBFS before";
        }
    EXPECT_GT(loud, 0) << "no fill of the small packs goes past full scale";
}

TEST(MixLimiterTest, ASingleLoopBelowTheCeilingPassesBitForBit) {
    if (packs().empty()) GTEST_SKIP() << "VZ_CONTENT_SMALL does not name a content build";
    int quiet = 0;
    for (const Pack& p : packs())
        for (const auto& loops : p.groups) {
            if (loops.empty()) continue;
            Pack one{p.name, p.barSamples, {{loops[0]}}};
            const auto off = samples(fill(one, 1, 4, false));
            if (truePeak(off) >= TruePeakLimiter::kCeiling * 0.98) continue;
            ++quiet;
            EXPECT_EQ(samples(fill(one, 1, 4, true)), off) << p.name;
        }
    EXPECT_GT(quiet, 0);
}

TEST(MixLimiterTest, ASteadyDenseLoopGetsOneGain) {
    if (packs().empty()) GTEST_SKIP() << "VZ_CONTENT_SMALL does not name a content build";
    for (const Pack& p : packs()) {
        SCOPED_TRACE(p.name);
        auto plain = samples(fill(p, 3, 12, false, false));
        TruePeakLimiter lim;
        std::vector<float> out(2);
        float low = 1, high = 0;
        const size_t settled = static_cast<size_t>(4 * p.barSamples);
        for (size_t i = 0; i < plain.size() / 2; ++i) {
            lim.process(&plain[2 * i], out.data(), 1);
            if (i > settled) {
                low = std::min(low, lim.gain());
                high = std::max(high, lim.gain());
            }
        }
        EXPECT_LT(dB(high) - dB(low), 0.5) << "gain " << low << " .. " << high;
    }
}

TEST(MixLimiterTest, ARowsGainScalesItsCellsAsTheEngineDoesAndUnityIsThePlainSum) {
    auto a = AudioClip::fromSamples(std::vector<int16_t>{1000, -2000, 32767, -32768, 7, 9}, 2);
    auto b = AudioClip::fromSamples(std::vector<int16_t>{500, 600, -700, 800, 0, 1}, 2);
    OfflineMixer unity, scaled;
    std::vector<float> cell;
    for (OfflineMixer* m : {&unity, &scaled}) m->reset(3, 3);
    unity.addCell(*a, 0, false, cell);
    unity.addCell(*b, 0, false, cell, 1.0f);
    scaled.addCell(a, 0, false, cell, 0.3f);  // held, summed at the clamp
    scaled.addCell(*b, 0, false, cell, 1.5f);
    unity.clampTouched();
    scaled.clampTouched();
    for (size_t i = 0; i < 6; ++i) {
        const float ua = a->samples()[i] * (1.0f / 32768.0f), ub = b->samples()[i] * (1.0f / 32768.0f);
        EXPECT_EQ(unity.exportSamples()[i], std::clamp(ua + ub, -1.0f, 1.0f));
        const float sa = a->samples()[i] * (0.3f * (1.0f / 32768.0f));
        const float sb = b->samples()[i] * (1.5f * (1.0f / 32768.0f));
        EXPECT_EQ(scaled.exportSamples()[i], std::clamp(sa + sb, -1.0f, 1.0f));
    }
}

}  // namespace
