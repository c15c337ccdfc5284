// The default export of a full grid: all 15 rows x 149 columns filled with 1-, 2- and 4-bar loops
// of a real pack (about 970 cells), mixed offline, written as WAV by the WAV job and encoded to
// MP3 by the MP3 job, each export run as a process of its own (so that its peak memory is its
// own). `lame --preset 256` encodes the same mixed WAV in the same run for comparison. Prints
//   bench export-mix-only: T ms          the offline mix alone (target 150 ms)
//   bench export-full-grid: T s          a whole export with the default segments: pack loading,
//                                        mix, WAV, MP3
//   bench export-vs-lame-1core: R x      the export with one segment / the lame CLI (target 1.1)
//   bench export-vs-lame: R x            the export with the default segments / the lame CLI
//                                        (target 0.2 on 8 cores or more, 0.65 on 2 to 7)
//   bench export-peak-memory: M MB       peak resident memory of the export (target 2 x the
//                                        mixed PCM + 80 MB)
// The pack comes from the small content build ($VZ_CONTENT_SMALL, as scripts/bench sets it).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "export/MP3EncoderThreadedJob.h"
#include "export/OfflineMixer.h"
#include "export/WavExporterThreadedJob.h"
#include "platform/audio/AudioClip.h"
#include "platform/codec/AudioDecoder.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;
namespace tl = orlenti::Vesmira::comp::TrackList;
using namespace vz::platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kPack = "neon_trap";
constexpr int kRows = 15;
constexpr int kRuns = 3;  // the best of these is reported

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct Loop {
    std::shared_ptr<const AudioClip> clip;
    int bars = 1;
};

// The pack's loops at 44100 Hz stereo, and its bar length in frames.
std::vector<Loop> loadPack(const fs::path& packDir, int& barSamples) {
    std::ifstream in(packDir / "pack.json");
    const std::string json{std::istreambuf_iterator<char>(in), {}};
    std::smatch m;
    barSamples =
        std::regex_search(json, m, std::regex("\"barSamples\"\\s*:\\s*(\\d+)")) ? std::stoi(m[1]) : 0;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(packDir / "loops")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Loop> loops;
    for (const auto& f : files) {
        auto pcm = AudioDecoder::decodeFileAs(f.string(), 44100, 2);
        if (!pcm || barSamples <= 0) continue;
        Loop l;
        l.clip = AudioClip::fromSamples(std::move(pcm->samples), 2);
        l.bars =
            static_cast<int>(std::max<int64_t>(1, (l.clip->frames().count() + barSamples / 2) / barSamples));
        if (l.bars == 1 || l.bars == 2 || l.bars == 4) loops.push_back(std::move(l));
    }
    return loops;
}

// One export, as the default export does it: cells summed column by column, the touched columns
// clamped, the WAV job, the MP3 job with `jobs` segments at most, the WAV deleted. Prints
// "mix-ms N" and "cells N" for the parent. Returns the process's exit code.
int exportOnce(const fs::path& packDir, const std::string& wav, const std::string& mp3, int jobs,
               bool keepWav) {
    const auto tLoad = Clock::now();
    int barSamples = 0;
    const auto loops = loadPack(packDir, barSamples);
    const double loadSeconds = since(tLoad);
    if (loops.empty()) {
        std::fprintf(stderr, "no loops of 1, 2 or 4 bars in %s\n", packDir.c_str());
        return 1;
    }
    std::vector<const Loop*> byBars[5];
    for (const auto& l : loops) byBars[l.bars].push_back(&l);

    // The grid: each row filled left to right with loops of 1, 2 or 4 bars, none past column 148.
    struct Cell {
        const Loop* loop;
        int col;
    };
    std::vector<Cell> cells;
    std::mt19937 rng(2024);
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < tl::OfflineMixer::COLUMNS;) {
            int bars = 1 << (rng() % 3);
            while (bars > 1 && (col + bars > tl::OfflineMixer::COLUMNS || byBars[bars].empty())) bars /= 2;
            if (byBars[bars].empty()) break;
            cells.push_back({byBars[bars][rng() % byBars[bars].size()], col});
            col += bars;
        }
    }

    const auto t0 = Clock::now();
    tl::OfflineMixer mixer;
    mixer.reset(barSamples, int64_t{tl::OfflineMixer::COLUMNS} * barSamples);
    std::vector<float> cellBuffer;
    for (const auto& c : cells) mixer.addCell(*c.loop->clip, c.col, false, cellBuffer);
    mixer.clampTouched();
    const double mixSeconds = since(t0);

    const auto tWav = Clock::now();
    {
        tl::WavExporterThreadedJob wavJob;
        wavJob.configure(wav, mixer.takeExportSamples(), 44100);
        wavJob.Start();
        wavJob.Join();
        wavJob.Update();
        if (wavJob.Failed()) {
            std::fprintf(stderr, "%s\n", wavJob.FailureMessage().c_str());
            return 1;
        }
    }  // the mix is freed with the job, before the encode
    const double wavSeconds = since(tWav);
    const auto tMp3 = Clock::now();
    tl::MP3EncoderThreadedJob mp3Job;
    mp3Job.configure(wav, mp3);
    mp3Job.setJobs(jobs);
    mp3Job.Start();
    mp3Job.Join();
    mp3Job.Update();
    if (mp3Job.Failed()) {
        std::fprintf(stderr, "%s\n", mp3Job.FailureMessage().c_str());
        return 1;
    }
    const double mp3Seconds = since(tMp3);
    if (!keepWav) fs::remove(wav);
    std::printf("mix-ms %.3f\ncells %zu\nsegments %d\nretried %d\n", mixSeconds * 1000.0, cells.size(),
                mp3Job.result().segments, mp3Job.result().retriedJoins);
    std::printf("phases: load %.3f s, mix %.3f s, wav %.3f s, mp3 %.3f s\n", loadSeconds, mixSeconds,
                wavSeconds, mp3Seconds);
    return 0;
}

struct Run {
    bool ok = false;
    double seconds = 0;
    double peakMB = 0;
    std::string out;  // what the child printed
};

// Runs `argv` as a child process; its wall time, peak resident memory and standard output.
Run runChild(const std::vector<std::string>& argv) {
    Run r;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return r;
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], STDOUT_FILENO);
        close(pipeFd[0]);
        close(pipeFd[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFd[1]);
    char buf[4096];
    for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return r;
    r.seconds = since(t0);
    r.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double field(const std::string& out, const std::string& name) {
    std::smatch m;
    return std::regex_search(out, m, std::regex(name + " ([0-9.]+)")) ? std::stod(m[1]) : -1.0;
}

// The best of kRuns runs of `argv`; false when one failed.
bool best(const std::vector<std::string>& argv, Run& bestRun) {
    for (int i = 0; i < kRuns; ++i) {
        const Run r = runChild(argv);
        if (!r.ok) {
            std::fprintf(stderr, "failed: %s\n%s", argv[0].c_str(), r.out.c_str());
            return false;
        }
        if (i == 0 || r.seconds < bestRun.seconds) bestRun = r;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--export") {
        Log::setEcho(false);  // failures are printed by exportOnce
        return exportOnce(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::string(argv[6]) == "keep");
    }

    const char* content = std::getenv("VZ_CONTENT_SMALL");
    if (!content) {
        std::fprintf(stderr, "VZ_CONTENT_SMALL is not set (scripts/bench builds the small content)\n");
        return 1;
    }
    const fs::path packDir = fs::path(content) / "remote" / "packs" / kPack;
    const fs::path work = fs::temp_directory_path() / ("vz_export_bench_" + std::to_string(getpid()));
    fs::create_directories(work);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string wav = (work / "mix.wav").string();
    auto exportArgs = [&](int jobs, bool keep) {
        return std::vector<std::string>{self,
                                        "--export",
                                        packDir.string(),
                                        wav,
                                        (work / "song.mp3").string(),
                                        std::to_string(jobs),
                                        keep ? "keep" : "delete"};
    };

    Run parallel, single, lame;
    bool ok = best(exportArgs(0, false), parallel) && best(exportArgs(1, true), single);
    // The lame CLI on the mixed WAV the last export left.
    ok = ok && best({"lame", "--preset", "256", "--quiet", wav, (work / "lame.mp3").string()}, lame);
    const double wavBytes = ok ? static_cast<double>(fs::file_size(wav)) : 0.0;
    fs::remove_all(work);
    if (!ok) return 1;

    const double mixMs = field(parallel.out, "mix-ms");
    std::printf("export: %g cells, %g segments by default (%g joins encoded again), %u hardware threads\n",
                field(parallel.out, "cells"), field(parallel.out, "segments"), field(parallel.out, "retried"),
                std::thread::hardware_concurrency());
    std::printf("lame --preset 256: %.3f s; export with one segment: %.3f s\n", lame.seconds, single.seconds);
    for (const Run* r : {&parallel, &single}) {
        std::smatch m;
        if (std::regex_search(r->out, m, std::regex("phases: [^\n]*")))
            std::printf("%s\n", m[0].str().c_str());
    }
    std::printf("bench export-mix-only: %.1f ms\n", mixMs);
    std::printf("bench export-full-grid: %.3f s\n", parallel.seconds);
    std::printf("bench export-vs-lame-1core: %.3f x\n", single.seconds / lame.seconds);
    std::printf("bench export-vs-lame: %.3f x\n", parallel.seconds / lame.seconds);
    const double pcmMB = (wavBytes - 44.0) / (1024.0 * 1024.0);
    std::printf("export-peak-memory target: 2 x %.1f MB of mixed PCM + 80 MB = %.1f MB\n", pcmMB,
                2 * pcmMB + 80);
    std::printf("bench export-peak-memory: %.1f MB\n", std::max(parallel.peakMB, single.peakMB));
    return 0;
}
