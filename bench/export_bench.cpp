// The export of a full grid: all 15 rows x 149 columns filled with 1-, 2- and 4-bar loops of a
// real pack (about 970 cells). The composition is stored in a fresh data folder and rendered by
// `vesmira render` (the pack's content served over HTTP, downloaded into the cache by a first,
// untimed render); each run is a process of its own, so that its peak memory is its own. Where the
// binary has no render command, the same export runs in a child of this benchmark instead (the
// offline mixer, the WAV job and the MP3 job), and a line says so. The same mix is written as a
// WAV file here and `lame --preset 256` encodes it in the same run for comparison. Prints
//   bench export-mix-only: T ms          the offline mix alone, limiter on (target 150 ms)
//   bench export-full-grid: T s          the whole render with the default segments
//   bench export-vs-lame-1core: R x      the render with --jobs 1 / the lame CLI (target 1.1)
//   bench export-vs-lame: R x            the render with the default segments / the lame CLI
//                                        (target 0.2 on 8 cores or more, 0.65 on 2 to 7)
//   bench export-peak-memory: M MB       peak resident memory of the render (target 2 x the
//                                        mixed PCM + 80 MB)
//   bench export-stems-full-grid: T s    `vesmira render --stems`: the 15 tracks' stems and the
//                                        mix (target 2 x export-full-grid)
// The pack comes from the small content build ($VZ_CONTENT_SMALL, as scripts/bench sets it).
#include <httplib.h>
#include <sqlite3.h>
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
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "export/MP3EncoderThreadedJob.h"
#include "export/OfflineMixer.h"
#include "export/WavExporterThreadedJob.h"
#include "persistence/Cell.h"
#include "persistence/Composition.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/Pattern.h"
#include "persistence/Track.h"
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

// One loop of the pack: its group, its number in the group and its length in bars.
struct Loop {
    std::shared_ptr<const AudioClip> clip;
    int bars = 1;
    std::string group;
    int number = 0;
};

struct GridCell {
    const Loop* loop;
    int row, col;
};

// The pack's loops of 1, 2 or 4 bars at 44100 Hz stereo, and its bar length in frames.
std::vector<Loop> loadPack(const fs::path& packDir, int& barSamples) {
    std::ifstream in(packDir / "pack.json");
    const auto pack = nlohmann::json::parse(in, nullptr, false);
    std::vector<Loop> loops;
    barSamples = pack.is_object() ? pack.value("barSamples", 0) : 0;
    if (barSamples <= 0) return loops;
    for (const auto& group : pack["groups"]) {
        const auto clips = group["audioClips"];
        for (size_t i = 0; i < clips.size(); ++i) {
            auto pcm = AudioDecoder::decodeFileAs((packDir / clips[i].get<std::string>()).string(), 44100, 2);
            if (!pcm) continue;
            Loop l;
            l.clip = AudioClip::fromSamples(std::move(pcm->samples), 2);
            l.bars = static_cast<int>(
                std::max<int64_t>(1, (l.clip->frames().count() + barSamples / 2) / barSamples));
            l.group = group["assetName"].get<std::string>();
            l.number = static_cast<int>(i);
            if (l.bars == 1 || l.bars == 2 || l.bars == 4) loops.push_back(std::move(l));
        }
    }
    return loops;
}

// Every row filled left to right with loops of 1, 2 or 4 bars picked at random, none past
// column 148. The same grid every time.
std::vector<GridCell> fullGrid(const std::vector<Loop>& loops) {
    std::vector<const Loop*> byBars[5];
    for (const auto& l : loops) byBars[l.bars].push_back(&l);
    std::vector<GridCell> cells;
    std::mt19937 rng(2024);
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < tl::OfflineMixer::COLUMNS;) {
            int bars = 1 << (rng() % 3);
            while (bars > 1 && (col + bars > tl::OfflineMixer::COLUMNS || byBars[bars].empty())) bars /= 2;
            if (byBars[bars].empty()) break;
            cells.push_back({byBars[bars][rng() % byBars[bars].size()], row, col});
            col += bars;
        }
    }
    return cells;
}

// The export in this process, as the default export does it: cells summed, the touched columns
// clamped, the WAV job, the MP3 job with `jobs` segments at most, the WAV deleted unless `keepWav`.
// Prints its figures for the parent. Returns the process's exit code.
int exportOnce(const fs::path& packDir, const std::string& wav, const std::string& mp3, int jobs,
               bool keepWav) {
    const auto tLoad = Clock::now();
    int barSamples = 0;
    const auto loops = loadPack(packDir, barSamples);
    const double loadSeconds = since(tLoad);
    if (loops.empty()) {
        std::printf("no loops of 1, 2 or 4 bars in %s\n", packDir.c_str());
        return 1;
    }
    const auto cells = fullGrid(loops);

    const auto t0 = Clock::now();
    tl::OfflineMixer mixer;
    mixer.setLimiter(true);  // as the app exports by default
    mixer.reset(barSamples, int64_t{tl::OfflineMixer::COLUMNS} * barSamples);
    std::vector<float> cellBuffer;
    for (const auto& c : cells) mixer.addCell(c.loop->clip, c.col, false, cellBuffer);
    mixer.clampTouched();
    const double mixSeconds = since(t0);

    const auto tWav = Clock::now();
    {
        tl::WavExporterThreadedJob wavJob;
        wavJob.configure(wav, mixer.takeExportSamples(), 44100);
        wavJob.Start();
        wavJob.Join();
        wavJob.Update();
        if (auto written = wavJob.Outcome(); !written) {
            std::printf("%s\n", written.failure().describe().c_str());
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
    if (auto encoded = mp3Job.Outcome(); !encoded) {
        std::printf("%s\n", encoded.failure().describe().c_str());
        return 1;
    }
    const double mp3Seconds = since(tMp3);
    if (!keepWav) fs::remove(wav);
    std::printf("mix-ms %.3f\ncells %zu\nsegments %d\nretried %d\n", mixSeconds * 1000.0, cells.size(),
                mp3Job.result().value().segments, mp3Job.result().value().retriedJoins);
    std::printf("phases: load %.3f s, mix %.3f s, wav %.3f s, mp3 %.3f s\n", loadSeconds, mixSeconds,
                wavSeconds, mp3Seconds);
    return 0;
}

// Stores `cells` as the pack's composition in the app's database file, with the app's own
// statements; the app adds the rest of its schema when it opens the file.
bool storeComposition(const fs::path& dbFile, const std::vector<GridCell>& cells) {
    sqlite3* db = nullptr;
    if (sqlite3_open(dbFile.c_str(), &db) != SQLITE_OK) return false;
    bool ok = true;
    auto exec = [&](const char* sql) {
        ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    // Runs `sql` with text and integer parameters; the last row's first column, or -1.
    auto run = [&](const char* sql, const std::vector<std::string>& text, const std::vector<int>& ints) {
        sqlite3_stmt* st = nullptr;
        long long first = -1;
        if (ok && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            int at = 1;
            for (const auto& t : text) sqlite3_bind_text(st, at++, t.c_str(), -1, SQLITE_TRANSIENT);
            for (int v : ints) sqlite3_bind_int(st, at++, v);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) first = sqlite3_column_int64(st, 0);
            ok = rc == SQLITE_DONE;
        } else {
            ok = false;
        }
        sqlite3_finalize(st);
        return first;
    };
    using namespace vz::orm;
    for (const char* sql :
         {Composition::CREATE_SQL, Track::CREATE_SQL, Pattern::CREATE_SQL, Cell::CREATE_SQL})
        exec(sql);
    exec("BEGIN");
    const std::string name = vz::comp::CompositionPersistor::CURRENT_COMPOSITION_NAME;
    run(Composition::INSERT_OR_IGNORE_SQL, {name, kPack}, {});
    const auto composition = static_cast<int>(run(Composition::SELECT_COMPOSITION_SQL, {name, kPack}, {}));
    std::vector<int> tracks;
    for (int row = 0; row < kRows; ++row) {
        run(Track::INSERT_OR_IGNORE_SQL, {}, {composition, row});
        tracks.push_back(static_cast<int>(run(Track::SELECT_TRACK_SQL, {}, {composition, row})));
    }
    for (const auto& c : cells) {
        run(Pattern::INSERT_OR_IGNORE_SQL, {kPack, c.loop->group}, {c.loop->number});
        const auto pattern = static_cast<int>(
            run(Pattern::SELECT_PATTERN_BY_ALL_PARAMS_SQL, {kPack, c.loop->group}, {c.loop->number}));
        run(Cell::INSERT_SQL, {}, {tracks[static_cast<size_t>(c.row)], pattern, c.col});
    }
    exec("COMMIT");
    sqlite3_close(db);
    return ok;
}

struct Run {
    bool ok = false;
    double seconds = 0;
    double peakMB = 0;
    std::string out;  // what the child printed (both streams)
};

// Runs `argv` as a child process; its wall time, peak resident memory and output.
Run runChild(const std::vector<std::string>& argv) {
    Run r;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return r;
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], STDOUT_FILENO);
        dup2(pipeFd[1], STDERR_FILENO);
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

// The fastest of kRuns runs of `argv`; false (and its output shown) when one failed.
bool best(const std::vector<std::string>& argv, Run& bestRun) {
    for (int i = 0; i < kRuns; ++i) {
        const Run r = runChild(argv);
        if (!r.ok) {
            std::fprintf(stderr, "failed: %s %s\n%s", argv[0].c_str(), argv.size() > 1 ? argv[1].c_str() : "",
                         r.out.c_str());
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
    fs::create_directories(work / "data");
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string vesmira = (self.parent_path().parent_path() / "vesmira").string();
    const std::string wav = (work / "mix.wav").string();
    auto inProcess = [&](int jobs) {
        return std::vector<std::string>{
            self.string(),        "--export", packDir.string(), wav, (work / "song.mp3").string(),
            std::to_string(jobs), "keep"};
    };

    // The export in a child of this benchmark: the mix alone, and the mixed WAV for lame.
    Run local, localSingle;
    bool ok = best(inProcess(0), local);

    // The same grid through the binary's render command, when it has one.
    const Run help = runChild({vesmira, "--help"});
    const bool haveRender = ok && help.out.find("render") != std::string::npos;
    Run render, renderSingle, stems;
    if (haveRender) {
        int barSamples = 0;
        const auto loops = loadPack(packDir, barSamples);
        ok = storeComposition(work / "data" / "vesmira.db", fullGrid(loops));
        httplib::Server server;
        server.set_mount_point("/remote", (fs::path(content) / "remote").string());
        const int port = server.bind_to_any_port("127.0.0.1");
        std::thread serving([&] { server.listen_after_bind(); });
        auto renderArgs = [&](int jobs) {
            std::vector<std::string> a{
                vesmira,         "render",
                "--data-dir",    (work / "data").string(),
                "--pack",        kPack,
                "--out",         (work / "render.mp3").string(),
                "--force",  // each timed run writes the same file again
                "--content-url", "http://127.0.0.1:" + std::to_string(port) + "/remote/",
                "--packs",       (fs::path(content) / "app").string()};
            if (jobs > 0) a.insert(a.end(), {"--jobs", std::to_string(jobs)});
            return a;
        };
        auto stemsArgs = [&] {
            auto a = renderArgs(0);
            const auto out = std::find(a.begin(), a.end(), "--out");
            *out = "--stems";
            *(out + 1) = (work / "stems").string();
            return a;
        };
        // A first render downloads the pack's content into the cache; it is not counted.
        const Run warm = runChild(renderArgs(0));
        if (!warm.ok) std::fprintf(stderr, "failed: the first render\n%s", warm.out.c_str());
        ok = ok && port > 0 && warm.ok && best(renderArgs(0), render) && best(renderArgs(1), renderSingle) &&
             best(stemsArgs(), stems);
        server.stop();
        serving.join();
    } else {
        std::printf("export: %s has no render command; the export runs in a child of this benchmark\n",
                    vesmira.c_str());
        ok = ok && best(inProcess(1), localSingle);
        render = local;
        renderSingle = localSingle;
    }
    // The lame CLI on the mixed WAV.
    Run lame;
    ok = ok && best({"lame", "--preset", "256", "--quiet", wav, (work / "lame.mp3").string()}, lame);
    const double wavBytes = ok ? static_cast<double>(fs::file_size(wav)) : 0.0;
    if (ok && haveRender) {
        // Figures of a render that made something else would mean nothing.
        const auto readAll = [](const fs::path& f) {
            std::ifstream in(f, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const auto decoded = AudioDecoder::decodeFile((work / "render.mp3").string());
        const int64_t want = static_cast<int64_t>(wavBytes - 44) / 4;
        const int64_t got = decoded ? decoded->frames() : -1;
        std::printf("render output: %lld frames (the mix: %lld), %s the in-process export's MP3\n",
                    static_cast<long long>(got), static_cast<long long>(want),
                    readAll(work / "render.mp3") == readAll(work / "song.mp3") ? "the same bytes as"
                                                                               : "differs from");
        ok = got == want;
        // Every stem and the mix, the song's exact length.
        int files = 0;
        for (const auto& e : fs::directory_iterator(work / "stems")) {
            const auto d = AudioDecoder::decodeFile(e.path().string());
            ++files;
            if (!d || d->frames() != want) {
                std::printf("stem %s: %lld frames\n", e.path().filename().c_str(),
                            static_cast<long long>(d ? d->frames() : -1));
                ok = false;
            }
        }
        std::printf("stems: %d files\n", files);
        ok = ok && files == kRows + 1;
    }
    // VZ_EXPORT_BENCH_KEEP=1 keeps the data folder (its cache filled) for profiling a render by hand.
    if (std::getenv("VZ_EXPORT_BENCH_KEEP"))
        std::printf("kept %s\n", work.c_str());
    else
        fs::remove_all(work);
    if (!ok) return 1;

    std::printf("export: %g cells, %g segments by default (%g joins encoded again), %u hardware threads\n",
                field(local.out, "cells"), field(local.out, "segments"), field(local.out, "retried"),
                std::thread::hardware_concurrency());
    std::smatch m;
    if (std::regex_search(local.out, m, std::regex("phases: [^\n]*")))
        std::printf("in-process export %s\n", m[0].str().c_str());
    std::printf("lame --preset 256: %.3f s; render: %.3f s; render with one segment: %.3f s\n", lame.seconds,
                render.seconds, renderSingle.seconds);
    std::printf("bench export-mix-only: %.1f ms\n", field(local.out, "mix-ms"));
    std::printf("bench export-full-grid: %.3f s\n", render.seconds);
    std::printf("bench export-vs-lame-1core: %.3f x\n", renderSingle.seconds / lame.seconds);
    std::printf("bench export-vs-lame: %.3f x\n", render.seconds / lame.seconds);
    const double pcmMB = (wavBytes - 44.0) / (1024.0 * 1024.0);
    std::printf("export-peak-memory target: 2 x %.1f MB of mixed PCM + 80 MB = %.1f MB\n", pcmMB,
                2 * pcmMB + 80);
    std::printf("bench export-peak-memory: %.1f MB\n", std::max(render.peakMB, renderSingle.peakMB));
    if (haveRender) {
        std::printf("export-stems-full-grid target: 2 x %.3f s = %.3f s; peak memory %.1f MB\n",
                    render.seconds, 2 * render.seconds, stems.peakMB);
        std::printf("bench export-stems-full-grid: %.3f s\n", stems.seconds);
    }
    return 0;
}
