#include "scenes/RenderCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <thread>

#include "appcore/BusyLocker.h"
#include "appcore/Constants.h"
#include "appcore/MasterLimiter.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "export/StemNames.h"
#include "export/TrackListExporterMB.h"
#include "packs/PackBox.h"
#include "palette/PackInfo.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/DBSingleton.h"
#include "platform/audio/Director.h"
#include "platform/core/Log.h"
#include "platform/core/TempFile.h"
#include "platform/loop/Routine.h"
#include "platform/scene/Scene.h"
#include "platform/services/Engine.h"
#include "platform/ui/PopupManager.h"
#include "scenes/AppLauncher.h"

namespace vz::scenes {

namespace fs = std::filesystem;
using orlenti::Vesmira::comp::TrackList::StemNames;
using orlenti::Vesmira::comp::TrackList::TrackList;
using orlenti::Vesmira::comp::TrackList::TrackListExporterMB;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    LaunchOptions launch;
    std::string pack, out;
    std::string stems;  // the folder of the stems and the mix, instead of `out`
    bool high = false;
    bool force = false;
    int jobs = 0;
    int limiter = -1;  // -1: the stored setting
};

int usageError(const std::string& why) {
    std::fprintf(stderr, "vesmira render: %s\n%s", why.c_str(), RenderCommand::usageText());
    return RenderCommand::kUsage;
}

int failure(const std::string& why) {
    std::fprintf(stderr, "vesmira render: %s\n", why.c_str());
    // The app's log is not echoed during a render; its last error says more about the cause.
    const auto lines = platform::Log::lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind("E: ", 0) == 0) {
            std::fprintf(stderr, "  (%s)\n", it->c_str());
            break;
        }
    return RenderCommand::kFailed;
}

bool isInside(const fs::path& file, const fs::path& dir) {
    const auto [d, f] = std::mismatch(dir.begin(), dir.end(), file.begin(), file.end());
    return d == dir.end() || (std::next(d) == dir.end() && d->empty());
}

// What the render may write: an MP3 file; in the data folder only a new one (the database, the
// tracks and the cache live there), elsewhere an existing file only with --force. Paths are
// compared with their links resolved, so no other name reaches the data folder.
std::string checkOut(const Options& o) {
    std::error_code ec;
    if (fs::is_directory(o.out, ec)) return {};  // said when the app tries it: it is a folder
    std::string ext = fs::path(o.out).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".mp3") return "--out must name an .mp3 file: " + o.out;
    const fs::path out = fs::weakly_canonical(fs::absolute(o.out), ec);
    const fs::path data = fs::weakly_canonical(fs::absolute(o.launch.dataDir), ec);
    const bool exists = fs::exists(fs::symlink_status(o.out, ec)) || fs::exists(out, ec);
    if (isInside(out, data) && exists)
        return "--out " + o.out + " is a file of the data folder; only a new .mp3 file may be written there";
    if (exists && !o.force) return "--out " + o.out + " exists; add --force to overwrite it";
    return {};
}

// The stems folder: new, or empty, or (with --force) one whose files of the stems' names are
// replaced; in the data folder only a new or empty one.
std::string checkStems(const Options& o) {
    std::error_code ec;
    const fs::path dir = fs::weakly_canonical(fs::absolute(o.stems), ec);
    const fs::path data = fs::weakly_canonical(fs::absolute(o.launch.dataDir), ec);
    if (!fs::exists(fs::symlink_status(o.stems, ec)) && !fs::exists(dir, ec)) return {};
    if (!fs::is_directory(dir, ec)) return "--stems " + o.stems + " is a file, not a folder";
    if (fs::is_empty(dir, ec)) return {};
    if (isInside(dir, data))
        return "--stems " + o.stems + " is a folder of the data folder; only a new or empty folder may be " +
               "written there";
    if (!o.force)
        return "--stems " + o.stems + " is not empty; add --force to replace its files of the same names";
    return {};
}

// Parses the words after "render"; an empty result is fine, otherwise it says what is wrong.
std::string parse(const std::vector<std::string>& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--force") {
            o.force = true;
            continue;
        }
        if (i + 1 >= args.size()) return a.rfind("--", 0) == 0 ? a + " needs a value" : "unexpected " + a;
        const std::string& v = args[++i];
        if (a == "--data-dir") {
            o.launch.dataDir = v;
        } else if (a == "--pack") {
            o.pack = v;
        } else if (a == "--out") {
            o.out = v;
        } else if (a == "--stems") {
            o.stems = v;
        } else if (a == "--content-url") {
            o.launch.contentUrl = v;
        } else if (a == "--packs") {
            o.launch.packsDir = v;
        } else if (a == "--quality") {
            if (v != "default" && v != "high") return "--quality is default or high";
            o.high = v == "high";
        } else if (a == "--limiter") {
            if (v != "on" && v != "off") return "--limiter is on or off";
            o.limiter = v == "on" ? 1 : 0;
        } else if (a == "--jobs") {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || n < 1 || n > 256) return "--jobs is a number from 1 to 256";
            o.jobs = static_cast<int>(n);
        } else {
            return "unknown option " + a;
        }
    }
    if (o.launch.dataDir.empty()) return "--data-dir is required";
    if (o.pack.empty()) return "--pack is required";
    if (!o.out.empty() && !o.stems.empty())
        return "--out and --stems exclude each other (the stems folder holds the mix, " +
               std::string(StemNames::MIX_FILE) + ")";
    if (!o.stems.empty()) {
        if (o.high) return "--stems mixes offline; --quality high records the final mix only";
        return checkStems(o);
    }
    if (o.out.empty()) return "--out or --stems is required";
    return checkOut(o);
}

// The output's folder takes a file: tried with the temporary name the MP3 is written under.
std::string unwritable(const std::string& out) {
    const fs::path p = fs::absolute(out);
    std::error_code ec;
    if (fs::is_directory(p, ec)) return "cannot write " + out + ": it is a folder";
    const std::string probe = platform::TempFile::temporaryPathFor(p.string());
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) return "cannot write " + out + ": " + std::strerror(errno);
    std::fclose(f);
    platform::TempFile::discard(probe);
    return {};
}

// The stems folder's parent takes the folder the set is built in.
std::string unwritableFolder(const std::string& dir) {
    const std::string probe = platform::TempFile::temporaryPathFor(dir);
    std::error_code ec;
    fs::remove_all(probe, ec);
    if (!fs::create_directory(probe, ec)) return "cannot write " + dir + ": " + ec.message();
    fs::remove(probe, ec);
    return {};
}

// Steps frames until `pred` holds; false once `seconds` of wall time have passed. While
// `waiting` says a worker thread does the work (decoding, writing, encoding), the frames that
// only poll it are a millisecond apart: back to back they would take a core from the workers
// (tens of thousands of frames, each walking the grid's thousand tiles and mixing a frame of
// headless sound).
bool until(const std::function<bool()>& pred, double seconds, const std::function<bool()>& waiting = {}) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto& engine = platform::Engine::instance();
    while (!pred()) {
        if (Clock::now() > end) return false;
        engine.frame();
        if (waiting && waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ProgressBar {
public:
    ProgressBar() : tty_(isatty(fileno(stderr)) != 0) {}
    void show(float fraction) {
        const int percent = static_cast<int>(fraction * 100.0f + 0.5f);
        if (!tty_ || percent == shown_) return;
        shown_ = percent;
        constexpr int kWidth = 40;
        const int filled = percent * kWidth / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<size_t>(filled), '#').c_str(),
                     std::string(static_cast<size_t>(kWidth - filled), ' ').c_str(), percent);
        std::fflush(stderr);
    }
    void end() {
        if (tty_ && shown_ >= 0) std::fputc('\n', stderr);
    }

private:
    bool tty_;
    int shown_ = -1;
};

int tilesOnGrid(const vz::comp::CompositionPersistor& cp) {
    int n = 0;
    for (int y = 0; y <= orlenti::Vesmira::Constants::TRACK_MAX_ROW; ++y)
        for (int x = 0; x <= orlenti::Vesmira::Constants::TRACK_MAX_COL; ++x)
            n += cp.getPresenterAtGridXY(x, y) != nullptr;
    return n;
}

platform::Routine render(TrackListExporterMB& exporter, TrackList& grid, bool high, std::string wav,
                         std::string mp3, std::string stems, bool& finished) {
    if (!stems.empty())
        co_await exporter.stemsExportTo(grid, (fs::path(stems) / StemNames::MIX_FILE).string(), stems);
    else if (high)
        co_await exporter.highQualityExportTo(grid, wav, mp3);
    else
        co_await exporter.defaultExportTo(grid, wav, mp3);
    finished = true;
}

std::string clock(double seconds) {
    const int total = static_cast<int>(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", total / 60, total % 60);
    return buf;
}

// Runs with the app up; the caller tears it down.
int renderWithApp(const Options& o, const std::string& mp3, const std::string& stems,
                  const Clock::time_point t0) {
    // Up and waiting for a pack: the database is ready and the catalogue is loaded.
    const bool up = until(
        [] {
            auto* e = comp::TrackListEditorMB::I;
            return e && DBSingleton::I && DBSingleton::I->initialized && e->packChoice().packBox &&
                   e->packChoice().isChoosingPack() && !e->packChoice().packSelectorViewIsBusy() &&
                   TrackList::I && TrackList::I->startupDone() && TrackListExporterMB::I;
        },
        60);
    if (!up) return failure("the app did not come up on " + o.launch.dataDir);
    auto* editor = comp::TrackListEditorMB::I;
    so::PackInfo* info = editor->packChoice().packBox->findByPackName(o.pack);
    if (!info) return failure("no such pack: " + o.pack);

    // Opened as a tap on its card opens it (its content downloaded into the cache if needed).
    editor->packChoice().onSelectPackHandler(info);
    // A pack that cannot open tells the user with one of these.
    auto shown = [](const char* popup) {
        auto v = platform::PopupManager::visiblePopups();
        return std::find(v.begin(), v.end(), popup) != v.end();
    };
    auto failed = [&] { return shown("PackFailedDialog") || shown("NoInternetDialog"); };
    const bool settled = until(
        [&] {
            return failed() ||
                   (!editor->packChoice().isChoosingPack() && editor->packChoice().currentPack() &&
                    editor->cp && !editor->cp->isRestoring() && !BusyLocker::isBusy());
        },
        600, [&] { return info->ppHandle.isValid() && !info->ppHandle.isDone(); });
    if (!settled) return failure("content unavailable for pack " + o.pack + " (timed out)");
    if (shown("NoInternetDialog"))
        return failure("content unavailable for pack " + o.pack + ": no connection");
    if (failed() || !editor->packChoice().currentPack())
        return failure("content unavailable for pack " + o.pack);
    if (tilesOnGrid(*editor->cp) == 0)
        return failure("empty composition: pack " + o.pack + " has no stored cells");

    if (o.limiter >= 0) MasterLimiter::applyForThisRun(o.limiter == 1);
    auto& exporter = *TrackListExporterMB::I;
    exporter.framePacing = false;
    exporter.mp3Jobs = o.jobs;
    // The intermediate WAV sits in the data directory under a temporary name, which start-up
    // removes should a run be cut short.
    const std::string wav = exporter.getAbsName(".render.wav.part");
    bool finished = false;
    const auto renderStart = Clock::now();
    exporter.startRoutine(render(exporter, *TrackList::I, o.high, wav, mp3, stems, finished));
    ProgressBar bar;
    until(
        [&] {
            bar.show(exporter.progress());
            return finished;
        },
        3600,
        [&] {
            const auto state = exporter.state();
            return state == TrackListExporterMB::State::Writing ||
                   state == TrackListExporterMB::State::Encoding;
        });
    bar.end();
    TrackListExporterMB::deleteFileWithLog(wav);
    if (!finished) return failure("the render did not finish within an hour");
    if (exporter.state() != TrackListExporterMB::State::Done)
        return failure(exporter.lastFailure().empty() ? "the render made no file" : exporter.lastFailure());
    const double length = exporter.exportingDirector ? exporter.exportingDirector->duration() : 0.0;
    const double took = std::chrono::duration<double>(Clock::now() - renderStart).count();
    const double all = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!stems.empty()) {
        const size_t n = exporter.lastStemFiles().size();
        std::printf(
            "%s: %s and %zu stem%s, %s (%.3f s of audio), rendered in %.2f s (%.2f s with start-up)\n",
            o.stems.c_str(), StemNames::MIX_FILE, n, n == 1 ? "" : "s", clock(length).c_str(), length, took,
            all);
        return RenderCommand::kDone;
    }
    std::printf("%s: %s (%.3f s of audio), rendered in %.2f s (%.2f s with start-up)\n", o.out.c_str(),
                clock(length).c_str(), length, took, all);
    return RenderCommand::kDone;
}

}  // namespace

const char* RenderCommand::usageText() {
    return "Usage: vesmira render --data-dir DIR --pack NAME (--out FILE.mp3 | --stems FOLDER) [--force]\n"
           "                      [--content-url URL] [--packs DIR] [--quality default|high] [--limiter "
           "on|off]\n"
           "                      [--jobs N]\n"
           "  renders the stored composition of pack NAME to FILE.mp3 (no window)\n"
           "  --stems     instead: FOLDER/Mix.mp3 and one MP3 per track that sounds in the mix, named by\n"
           "              track and group (\"03 Drums.mp3\"), each the song's length; the rows' volume,\n"
           "              mute and solo apply, the limiter to the mix only. FOLDER is made; an existing\n"
           "              one must be empty, or with --force its files of those names are replaced\n"
           "  --force     overwrites an existing FILE.mp3 (never a file of the data folder)\n"
           "  --quality   default: mixed offline (fast); high: played through the mixer and recorded\n"
           "  --limiter   the true-peak limiter on the mix (default: the app's setting, on unless switched\n"
           "              off in More)\n"
           "  --jobs N    MP3 segments encoded in parallel (default: one per core); with --stems, files\n"
           "              encoded at once (default: all, sharing the cores)\n"
           "  exit codes: 0 done, 1 failure, 2 usage\n";
}

int RenderCommand::run(const std::vector<std::string>& args) {
    const auto t0 = Clock::now();
    Options o;
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("%s", usageText());
        return kDone;
    }
    if (const std::string why = parse(args, o); !why.empty()) return usageError(why);
    std::string mp3, stems;
    if (!o.stems.empty()) {
        fs::path dir = fs::absolute(o.stems).lexically_normal();
        if (dir.filename().empty()) dir = dir.parent_path();  // "out/" is the folder out
        stems = dir.string();
        if (const std::string why = unwritableFolder(stems); !why.empty()) return failure(why);
    } else {
        mp3 = fs::absolute(o.out).lexically_normal().string();
        if (const std::string why = unwritable(mp3); !why.empty()) return failure(why);
    }

    o.launch.headless = true;
    // The terminal gets the progress bar and the summary; the app's own log lines stay in it.
    platform::Log::setEcho(false);
    if (!AppLauncher::launch(o.launch)) return failure("the app could not start on " + o.launch.dataDir);
    platform::Engine::instance().setDrawing(false);  // no window, nobody looking
    const int code = renderWithApp(o, mp3, stems, t0);
    // Components go first, while everything they unregister from still exists.
    platform::Scene::clear();
    platform::Engine::instance().shutdown();
    return code;
}

}  // namespace vz::scenes
