// The quick pack set, built once and read back the way a client would: every file the catalogue
// and the manifests name exists with its size and SHA-256, every loop decodes to whole bars, the
// app's catalogue matches the packs, and the pictures and previews are real. The checks share one
// test so that the build (a few seconds) runs once per test process.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

#include "content/AudioFile.h"
#include "content/ContentBuilder.h"
#include "content/FillChecker.h"
#include "content/Leveller.h"
#include "content/LoopAnalyzer.h"
#include "content/LoudnessMeter.h"
#include "content/PackInspector.h"
#include "content/StereoImage.h"
#include "content/TruePeak.h"
#include "platform/content/Sha256.h"
#include "support/BuildDirs.h"
#include "support/TempDir.h"

namespace vz::tools {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that can't be opened reads as an empty string, not as an error, so callers must check
// existence or size where that matters.
std::string slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parsing throws on an empty or malformed file, so a missing catalogue or manifest fails the test
// at this point.
json readJson(const fs::path& f) { return json::parse(slurp(f)); }

// Left at its defaults when a file can't be opened, so callers test frames before using the rest.
// The samples are interleaved by channel.
struct Decoded {
    long long frames = 0;
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> samples;
};

Decoded decode(const fs::path& f) {
    Decoded d;
    // libsndfile wants the format field zeroed before opening a file for reading.
    SF_INFO info{};
    SNDFILE* sf = sf_open(f.c_str(), SFM_READ, &info);
    if (sf == nullptr) return d;
    d.frames = info.frames;
    d.rate = info.samplerate;
    d.channels = info.channels;
    d.format = info.format;
    d.samples.resize(static_cast<size_t>(info.frames) * info.channels);
    // The buffer is sized from the announced length, then the count is replaced by the frames
    // really decoded, so the length checks see actual audio.
    d.frames = sf_readf_float(sf, d.samples.data(), info.frames);
    sf_close(sf);
    return d;
}

// Like the other check helpers, it returns void because a failed ASSERT returns from the function
// it stands in. It ends this check only; the test goes on to the next one.
void checkServerLayoutAndVersionFiles(const fs::path& out) {
    auto remote = [&] { return out / "remote"; };
    const json catalog = readJson(remote() / "catalog.json");
    EXPECT_EQ(catalog["format"], 1);
    ASSERT_EQ(catalog["packs"].size(), 2u);
    for (const auto& [name, entry] : catalog["packs"].items()) {
        ASSERT_EQ(entry["locations"].size(), 1u);
        EXPECT_EQ(entry["locations"][0], "packs/" + name + "/manifest.json");
        EXPECT_TRUE(fs::is_regular_file(remote() / entry["locations"][0].get<std::string>()));
        EXPECT_GT(fs::file_size(remote() / (name + "_preview.mp3")), 10000u);
    }
    // The newest version is this app's own, and no content update is published for it yet.
    std::string ver = slurp(remote() / "android.ver");
    while (!ver.empty() && std::isspace(static_cast<unsigned char>(ver.back()))) ver.pop_back();
    // Compared after trailing whitespace is stripped, so a final newline in the file makes no
    // difference.
    EXPECT_EQ(ver, VZ_CONTENT_APP_VERSION);
    // Existence is checked separately because a missing file would read as empty and pass the
    // search below.
    EXPECT_TRUE(fs::exists(remote() / "android.update"));
    EXPECT_EQ(slurp(remote() / "android.update").find(VZ_CONTENT_APP_VERSION), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "app" / "credits.txt"));
}

void checkManifestsListEveryFileWithSizeAndHash(const fs::path& out) {
    auto remote = [&] { return out / "remote"; };
    const json catalog = readJson(remote() / "catalog.json");
    for (const auto& [name, entry] : catalog["packs"].items()) {
        const fs::path dir = remote() / "packs" / name;
        const json manifest = readJson(dir / "manifest.json");
        EXPECT_EQ(manifest["key"], name);
        // The list must not be empty before its first entry is read.
        ASSERT_FALSE(manifest["files"].empty());
        EXPECT_EQ(manifest["files"][0]["path"], "pack.json");
        std::set<std::string> listed;
        for (const auto& f : manifest["files"]) {
            const std::string path = f["path"];
            // Paths must be relative and hold no ".." anywhere, so that joining them to the pack
            // folder stays inside it.
            EXPECT_EQ(path.find(".."), std::string::npos);
            EXPECT_NE(path.front(), '/');
            // A missing file reads as empty and so shows up as a mismatch with any nonzero listed
            // size.
            const std::string bytes = slurp(dir / path);
            EXPECT_EQ(bytes.size(), f["size"].get<size_t>()) << path;
            EXPECT_EQ(platform::Sha256::hex(std::string_view(bytes)), f["sha256"]) << path;
            listed.insert(path);
        }
        // Nothing in the folder is missing from the manifest, and pack.json names only listed files.
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            // The generic form uses forward slashes, as the manifest does, so the two can be
            // compared as text.
            const std::string rel = fs::relative(e.path(), dir).generic_string();
            // The manifest is the one file exempt, since it can't carry its own hash.
            if (e.is_regular_file() && rel != "manifest.json") {
                EXPECT_TRUE(listed.count(rel)) << rel;
            }
        }
        const json pack = readJson(dir / "pack.json");
        for (const auto& g : pack["groups"]) {
            for (const auto& c : g["audioClips"]) EXPECT_TRUE(listed.count(c.get<std::string>())) << c;
            for (const auto& s : g["sprites"]) EXPECT_TRUE(listed.count(s.get<std::string>())) << s;
        }
    }
}

void checkLoopsDecodeToWholeBarsWithoutClippingOrClicks(const fs::path& out) {
    auto remote = [&] { return out / "remote"; };
    int loops = 0;
    const json catalog = readJson(remote() / "catalog.json");
    for (const auto& [name, entry] : catalog["packs"].items()) {
        const fs::path dir = remote() / "packs" / name;
        const json pack = readJson(dir / "pack.json");
        const int tempo = pack["tempo"];
        const long long barSamples = pack["barSamples"];
        // Four beats of 60000 ms divided by the tempo, in whole milliseconds: 120 bpm gives 2000.
        EXPECT_EQ(pack["barLength"].get<int>(), 240000 / tempo);
        // The same bar in frames at 44100 Hz, 4 × 60 × 44100 over the tempo: 120 bpm gives 88200.
        EXPECT_EQ(barSamples, 10584000 / tempo);
        for (const auto& g : pack["groups"]) {
            // Each clip needs its own picture, so the two lists must be equally long.
            EXPECT_EQ(g["audioClips"].size(), g["sprites"].size());
            EXPECT_GE(g["audioClips"].size(), 4u);
            for (const auto& c : g["audioClips"]) {
                const Decoded d = decode(dir / c.get<std::string>());
                // Also catches a file that failed to open, and keeps n - 1 below from wrapping
                // around.
                ASSERT_GT(d.frames, 0) << c;
                // The mask drops the subtype bits, leaving only the container to compare.
                EXPECT_EQ(d.format & SF_FORMAT_TYPEMASK, SF_FORMAT_OGG) << c;
                EXPECT_EQ(d.rate, 44100);
                EXPECT_EQ(d.channels, 2);
                // At 120 bpm 176400 frames are exactly two bars; a single frame more or less
                // leaves a remainder.
                EXPECT_EQ(d.frames % barSamples, 0) << c << " has " << d.frames << " frames";
                const long long bars = d.frames / barSamples;
                EXPECT_TRUE(bars == 1 || bars == 2 || bars == 4) << c;
                // `seam` is the jump from the last frame to the first, `near` the largest step
                // between neighbouring frames within the first and last 64. Both take the worse of
                // the two channels.
                float peak = 0, seam = 0, near = 0;
                const size_t n = static_cast<size_t>(d.frames);
                for (float v : d.samples) peak = std::max(peak, std::fabs(v));
                for (int ch = 0; ch < 2; ++ch) {
                    seam = std::max(seam, std::fabs(d.samples[ch] - d.samples[(n - 1) * 2 + ch]));
                    for (size_t k = 1; k < 64; ++k) {
                        near = std::max(near, std::fabs(d.samples[k * 2 + ch] - d.samples[(k - 1) * 2 + ch]));
                        near = std::max(
                            near, std::fabs(d.samples[(n - k) * 2 + ch] - d.samples[(n - k - 1) * 2 + ch]));
                    }
                }
                EXPECT_LT(peak, 1.0f) << c;
                EXPECT_GT(peak, 0.01f) << c << " is silent";
                // The last frame runs into the first as smoothly as the signal moves around it.
                EXPECT_LE(seam, std::max(0.01f, 3.0f * near)) << c;
                ++loops;
            }
        }
        EXPECT_TRUE(PackInspector::inspect(dir, {}).ok) << name;
    }
    // Keeps the checks above from passing merely because the packs hold few loops.
    EXPECT_GT(loops, 40);
}

void checkAppCatalogueMatchesThePacks(const fs::path& out) {
    auto remote = [&] { return out / "remote"; };
    const json box = readJson(out / "app" / "packbox.json");
    ASSERT_EQ(box["packs"].size(), 2u);
    int tutorials = 0;
    for (const auto& info : box["packs"]) {
        const std::string name = info["packName"];
        const json pack = readJson(remote() / "packs" / name / "pack.json");
        EXPECT_EQ(pack["assetName"], name);
        ASSERT_EQ(info["groupNames"].size(), pack["groups"].size());
        std::set<std::string> marks;
        for (size_t g = 0; g < pack["groups"].size(); ++g) {
            EXPECT_EQ(info["groupNames"][g], pack["groups"][g]["assetName"]);
            EXPECT_EQ(info["patternsCountInGroup"][g].get<size_t>(), pack["groups"][g]["audioClips"].size());
            marks.insert(pack["groups"][g]["mark"].get<std::string>());
        }
        // The card's facts: the pack's tempo and key, and what its download transfers (the
        // manifest and every different file it lists).
        EXPECT_EQ(info["tempo"], pack["tempo"]);
        EXPECT_FALSE(info["key"].get<std::string>().empty());
        const fs::path manifest = remote() / "packs" / name / "manifest.json";
        std::uint64_t bytes = fs::file_size(manifest);
        const json listed = readJson(manifest);
        std::set<std::string> hashes;  // files of one content come down once
        for (const auto& f : listed["files"]) {
            if (hashes.insert(f["sha256"].get<std::string>()).second) bytes += f["size"].get<std::uint64_t>();
            EXPECT_TRUE(fs::exists(remote() / "packs" / name / f["path"].get<std::string>())) << f["path"];
        }
        EXPECT_EQ(info["downloadBytes"].get<std::uint64_t>(), bytes);
        if (info["hasTutorial"].get<bool>()) {
            ++tutorials;
            ASSERT_EQ(pack["tutorialMarks"].size(), 2u);
            for (const auto& m : pack["tutorialMarks"]) EXPECT_TRUE(marks.count(m.get<std::string>())) << m;
        }
        // Covers are 512 × 512 pictures, tiles 256 × 128.
        SDL_Surface* cover = IMG_Load((out / "app" / info["cover"].get<std::string>()).c_str());
        ASSERT_NE(cover, nullptr) << info["cover"];
        EXPECT_EQ(cover->w, 512);
        EXPECT_EQ(cover->h, 512);
        SDL_FreeSurface(cover);
        SDL_Surface* tile = IMG_Load(
            (remote() / "packs" / name / pack["groups"][0]["sprites"][0].get<std::string>()).c_str());
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->w, 256);
        EXPECT_EQ(tile->h, 128);
        SDL_FreeSurface(tile);
    }
    EXPECT_EQ(tutorials, 1);
}

// Decoding goes through libsndfile, which must be built with MP3 support for this check to pass.
void checkPreviewsAreShortMp3Mixes(const fs::path& out) {
    auto remote = [&] { return out / "remote"; };
    const json catalog = readJson(remote() / "catalog.json");
    for (const auto& [name, entry] : catalog["packs"].items()) {
        const Decoded d = decode(remote() / (name + "_preview.mp3"));
        ASSERT_GT(d.frames, 0) << name;
        EXPECT_EQ(d.format & SF_FORMAT_TYPEMASK, SF_FORMAT_MPEG) << name;
        // The rate can't be zero here, since a file that failed to open has already stopped at the
        // frame count.
        const double seconds = static_cast<double>(d.frames) / d.rate;
        EXPECT_GT(seconds, 10.0) << name;
        EXPECT_LT(seconds, 30.0) << name;
        float peak = 0;
        for (float v : d.samples) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.3f);
        // Full scale itself is allowed for a mix, whereas a single loop has to stay below it.
        EXPECT_LE(peak, 1.0f);
    }
}

// The shipped loops, decoded here with the reader the inspector uses: true peaks, the stereo
// image, loudness inside a group and random fills (seeded otherwise than the builder's) keep the
// rules, and so do the previews' loudness and true peak as MP3s; the build report carries the
// figures.
void checkShippedLoopsKeepTheRules(const fs::path& out) {
    const std::string report = slurp(out / "build-report.txt");
    for (const char* name : {"neon_trap", "sunny_pop"}) {
        SCOPED_TRACE(name);
        const fs::path dir = out / "remote" / "packs" / name;
        const json pack = readJson(dir / "pack.json");
        FillChecker::Groups groups;
        for (const auto& g : pack["groups"]) {
            groups.emplace_back();
            double lo = 1e9, hi = -1e9;
            for (const auto& c : g["audioClips"]) {
                StereoBuffer loop;
                std::string error;
                ASSERT_TRUE(AudioFile::read(dir / c.get<std::string>(), loop, error)) << error;
                EXPECT_LE(LoopAnalyzer::toDb(TruePeak::of(loop, true)), -1.0f) << c;
                const StereoImage::Figures image = StereoImage::measure(loop);
                EXPECT_GE(image.correlation, -0.2f) << c;
                EXPECT_LE(image.monoLossDb, 3.0f) << c;
                const double lufs = Leveller::loopLufs(loop);
                lo = std::min(lo, lufs);
                hi = std::max(hi, lufs);
                groups.back().push_back(std::move(loop));
            }
            EXPECT_LE(hi - lo, 3.0) << g["assetName"];
        }
        const FillChecker::Result fills =
            FillChecker::run(groups, pack["barSamples"].get<size_t>(), 12345, 4);
        EXPECT_LE(LoopAnalyzer::toDb(fills.p95), 0.0f);
        // The preview as a listener gets it: the MP3, decoded.
        StereoBuffer preview;
        std::string error;
        ASSERT_TRUE(AudioFile::read(out / "remote" / (std::string(name) + "_preview.mp3"), preview, error))
            << error;
        EXPECT_NEAR(LoudnessMeter::integratedLufs(preview), -14.0, 0.5);
        EXPECT_LE(LoopAnalyzer::toDb(TruePeak::of(preview, false)), -1.0f);
        const size_t at = report.find(std::string(name) + " ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(report.find("  decoded: dense mix", at), std::string::npos);
        EXPECT_NE(report.find("  before encoding: dense mix", at), std::string::npos);
        EXPECT_NE(report.find("  vocal chops (9 loops, ", at), std::string::npos);
        EXPECT_NE(report.find("  kicks (", at), std::string::npos);
    }
}

TEST(ContentBuild, SmallSetIsCompleteAndConsistent) {
    if (!fs::exists("/usr/share/sounds/sf2/FluidR3_GM.sf2"))
        GTEST_SKIP() << "fluid-soundfont-gm is not installed";
    const vz::test::TempDir tmp("content_build");
    const fs::path& out = tmp.path;
    ContentBuilder::Options o;
    o.recipes = fs::path(VZ_SOURCE_DIR) / "content";
    o.out = out;
    o.small = true;
    o.appVersion = VZ_CONTENT_APP_VERSION;
    ContentBuilder builder(o);
    ASSERT_TRUE(builder.run()) << builder.error();
    EXPECT_EQ(builder.summary().packs, 2);
    EXPECT_EQ(builder.summary().declickedLoops, 0);
    {
        SCOPED_TRACE("server layout");
        checkServerLayoutAndVersionFiles(out);
    }
    {
        SCOPED_TRACE("manifests");
        checkManifestsListEveryFileWithSizeAndHash(out);
    }
    {
        SCOPED_TRACE("loops");
        checkLoopsDecodeToWholeBarsWithoutClippingOrClicks(out);
    }
    {
        SCOPED_TRACE("app catalogue");
        checkAppCatalogueMatchesThePacks(out);
    }
    {
        SCOPED_TRACE("previews");
        checkPreviewsAreShortMp3Mixes(out);
    }
    {
        SCOPED_TRACE("shipped loops");
        checkShippedLoopsKeepTheRules(out);
    }
}

// The counterpart of the build above, which accepts an existing but empty folder: a single
// unrelated file must make the builder stop and leave that file as it was.
TEST(ContentBuild, RefusesToReplaceAFolderItDidNotWrite) {
    const vz::test::TempDir tmp("content_foreign");
    const fs::path& foreign = tmp.path;
    { std::ofstream(foreign / "precious.txt") << "keep me"; }
    ContentBuilder::Options o;
    o.recipes = fs::path(VZ_SOURCE_DIR) / "content";
    o.out = foreign;
    o.small = true;
    ContentBuilder builder(o);
    EXPECT_FALSE(builder.run());
    // Matches a word of the error text, so rewording that message means changing this line too.
    EXPECT_NE(builder.error().find("refusing"), std::string::npos) << builder.error();
    EXPECT_EQ(slurp(foreign / "precious.txt"), "keep me");
}

}  // namespace
}  // namespace vz::tools
