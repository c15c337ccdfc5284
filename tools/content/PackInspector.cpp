/*
 * Reads a finished pack from disk and turns whatever disagrees into lines of text, carrying on
 * after most problems so that one run reports as many as it can. inspect works in a fixed order:
 * both JSON files, the manifest entries against the files on disk, the groups' sprites and clips,
 * and last a mix of one clip per group. The paths gathered in the manifest step are what the group
 * step looks names up in, so that order matters. describe turns the finished Report into printable
 * lines.
 */
#include "content/PackInspector.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "content/AudioFile.h"
#include "content/SpectrogramPainter.h"
#include "content/StereoBuffer.h"
#include "platform/content/Sha256.h"

namespace vz::tools {

namespace fs = std::filesystem;

namespace {

// The false argument turns exceptions off for bad syntax, which comes back as a discarded value
// and becomes an error text naming the file. error is set only when the result is false.
bool readJson(const fs::path& file, nlohmann::json& out, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded()) {
        error = file.string() + " is not JSON";
        return false;
    }
    return true;
}

}  // namespace

PackInspector::Report PackInspector::inspect(const fs::path& packDir, const fs::path& mixWav,
                                             const fs::path& picture) {
    Report report;
    auto problem = [&](const std::string& p) { report.problems.push_back(p); };
    nlohmann::json pack, manifest;
    std::string error;
    // Either file failing ends the inspection. ok is still false in that report, because it is not
    // set until the last step.
    if (!readJson(packDir / "pack.json", pack, error) ||
        !readJson(packDir / "manifest.json", manifest, error)) {
        problem(error);
        return report;
    }
    std::map<std::string, std::pair<unsigned long long, std::string>> listed;
    for (const auto& f : manifest.value("files", nlohmann::json::array())) {
        const std::string path = f.value("path", "");
        const auto size = f.value("size", 0ULL);
        const std::string sha = f.value("sha256", "");
        listed[path] = {size, sha};
        // The error_code overload keeps an absent file from throwing; it is recorded as a size
        // problem, and a digest that can't be had counts as a mismatch below.
        std::error_code ec;
        const auto actual = fs::file_size(packDir / path, ec);
        if (ec || actual != size) problem(path + ": size differs from the manifest");
        const auto digest = platform::Sha256::fileHex(packDir / path);
        if (!digest || *digest != sha) problem(path + ": SHA-256 differs from the manifest");
    }
    if (!listed.count("pack.json")) problem("manifest does not list pack.json");
    report.barSamples = pack.value("barSamples", 0);
    // Frame counts are divided by the bar length below, so zero or less has to end the inspection
    // here.
    if (report.barSamples <= 0) {
        problem("pack.json has no barSamples");
        return report;
    }
    std::vector<StereoBuffer> firsts;
    for (const auto& g : pack.value("groups", nlohmann::json::array())) {
        const std::string group = g.value("assetName", "");
        const auto clips = g.value("audioClips", nlohmann::json::array());
        const auto sprites = g.value("sprites", nlohmann::json::array());
        if (clips.size() != sprites.size()) problem(group + ": audioClips and sprites differ in length");
        for (const auto& s : sprites) {
            if (!listed.count(s.get<std::string>()))
                problem(group + ": sprite " + s.get<std::string>() + " not in the manifest");
        }
        // Stays true until a clip has decoded, since the continue below skips the line that clears
        // it: if a group's first clip fails, its next one takes that place in the mix and the
        // picture.
        bool first = true;
        for (const auto& c : clips) {
            Loop loop;
            loop.group = group;
            loop.path = c.get<std::string>();
            if (!listed.count(loop.path)) problem(loop.path + ": not in the manifest");
            AudioFile::Info info;
            StereoBuffer audio;
            if (!AudioFile::info(packDir / loop.path, info, error) ||
                !AudioFile::read(packDir / loop.path, audio, error)) {
                problem(loop.path + ": does not decode: " + error);
                continue;
            }
            if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_OGG ||
                (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_VORBIS)
                problem(loop.path + ": not Ogg Vorbis");
            if (info.rate != StereoBuffer::RATE || info.channels != 2)
                problem(loop.path + ": not 44100 Hz stereo");
            loop.frames = info.frames;
            // At 88200 samples a bar, 176400 frames are 2.0 bars; 100000 frames are about 1.13 and
            // a problem, with 11800 left over.
            loop.bars = static_cast<double>(info.frames) / report.barSamples;
            if (info.frames % report.barSamples != 0)
                problem(loop.path + ": " + std::to_string(info.frames) + " frames is not whole bars");
            loop.stats = LoopAnalyzer::analyze(audio);
            if (loop.stats.peak >= 1.0f) problem(loop.path + ": clips");
            if (loop.stats.click) problem(loop.path + ": clicks at the loop point");
            // Moved, not copied, so this must come after the analysis, the last reader of audio.
            if (first) firsts.push_back(std::move(audio));
            first = false;
            report.loops.push_back(std::move(loop));
        }
    }
    if (report.loops.empty()) problem("no loops");
    size_t longest = 0;
    for (const StereoBuffer& b : firsts) longest = std::max(longest, b.frames());
    StereoBuffer mix(longest);
    for (const StereoBuffer& b : firsts) mix.mixTiled(b, 1.0f);
    report.mix = LoopAnalyzer::analyze(mix);
    if (!mixWav.empty() && !AudioFile::writeWav(mixWav, mix, error)) problem("mix: " + error);
    if (!picture.empty()) {
        std::vector<SpectrogramPainter::Strip> strips;
        // The strips point into firsts and at mix, so neither may change until paint has returned.
        for (const StereoBuffer& b : firsts) strips.push_back({"", &b});
        strips.push_back({"mix", &mix});
        if (!SpectrogramPainter::paint(strips, static_cast<size_t>(report.barSamples), picture, error))
            problem("picture: " + error);
    }
    report.ok = report.problems.empty();
    return report;
}

std::vector<std::string> PackInspector::describe(const Report& report) {
    std::vector<std::string> out;
    for (const Loop& l : report.loops) {
        char head[160];
        // snprintf cuts the text at 159 characters, so a very long path shortens the line and
        // can't overrun head.
        std::snprintf(head, sizeof head, "%-22s %4.1f bars  ", l.path.c_str(), l.bars);
        out.push_back(head + LoopAnalyzer::describe(l.stats));
    }
    out.push_back("full mix (first loops)  " + LoopAnalyzer::describe(report.mix));
    for (const std::string& p : report.problems) out.push_back("PROBLEM: " + p);
    out.push_back(report.ok ? "ok" : "FAILED");
    return out;
}

}  // namespace vz::tools
