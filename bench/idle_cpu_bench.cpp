// The app at rest in a real window on a virtual X display (Xvfb), software renderer: the process's
// CPU time (user and system, every thread) over 10 s of frames once the screen has settled, on
// the editor of an opened pack and on the catalogue (its covers drifting). Without a display it
// runs itself again under xvfb-run. Prints
//   bench idle-cpu-editor: P %       of one core (target 3 %)
//   bench idle-cpu-catalogue: P %    of one core (target 10 %)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchApp.h"
#include "editor/grid/TrackList.h"
#include "persistence/CompositionPersistor.h"

using namespace vz;
namespace tl = orlenti::Vesmira::comp::TrackList;
using Clock = std::chrono::steady_clock;

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Frames (paced by the window to ~60 fps) for `seconds` of wall time; the CPU share of one core.
double idleShare(bench::BenchApp& b, double seconds) {
    auto& engine = platform::Engine::instance();
    const auto settle = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < settle) engine.frame();
    const double c0 = cpuSeconds();
    const int64_t p0 = engine.presentedFrames();
    const auto t0 = Clock::now();
    int frames = 0;
    while (std::chrono::duration<double>(Clock::now() - t0).count() < seconds) {
        engine.frame();
        ++frames;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("  %d frames in %.1f s, %lld of them drawn\n", frames, wall,
                static_cast<long long>(engine.presentedFrames() - p0));
    (void)b;
    return 100.0 * (cpuSeconds() - c0) / wall;
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (argc > 1 && std::string(argv[1]) == "--under-xvfb") {
            std::fprintf(stderr, "no display under xvfb-run\n");
            return 1;
        }
        const std::string cmd = "xvfb-run -a -s '-screen 0 1280x1024x24' env SDL_VIDEODRIVER=x11 '" +
                                std::string(argv[0]) + "' --under-xvfb";
        const int rc = std::system(cmd.c_str());
        return rc == 0 ? 0 : 1;
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const auto content = bench::BenchApp::content();
    if (content.empty()) {
        std::fprintf(stderr, "VZ_CONTENT_SMALL does not name a content build\n");
        return 1;
    }
    test::TempDir tmp("idle_cpu_bench");
    bench::BenchApp b;
    if (!b.launch(content, tmp.path / "data", {}, false)) {
        std::fprintf(stderr, "the app did not open its window\n");
        return 1;
    }
    if (!b.app->until(bench::BenchApp::tutorialShown, 3000)) {
        std::fprintf(stderr, "the first start showed no tutorial dialog\n");
        return 1;
    }
    b.app->frames(2);
    b.tap(bench::BenchApp::at("FirstTutorialDialog/Step2Button"));
    b.app->frames(30);
    b.tap(bench::BenchApp::at("PackButton"));
    if (!b.app->until(bench::BenchApp::catalogueInteractive, 1200)) {
        std::fprintf(stderr, "the catalogue did not come back\n");
        return 1;
    }
    b.tap(bench::BenchApp::at("GenreCell 0/PackInfoCell 0"));
    if (!b.app->until(
            [] {
                auto* e = comp::TrackListEditorMB::I;
                auto* g = tl::TrackList::I;
                return e && !e->packChoice().isChoosingPack() && !BusyLocker::isBusy() && g &&
                       g->startupDone() && !e->cp->isRestoring();
            },
            3000)) {
        std::fprintf(stderr, "the editor did not open\n");
        return 1;
    }
    std::printf("editor:\n");
    const double editor = idleShare(b, 10);
    b.tap(bench::BenchApp::at("PackButton"));
    if (!b.app->until(bench::BenchApp::catalogueInteractive, 1200)) {
        std::fprintf(stderr, "the catalogue did not come back\n");
        return 1;
    }
    std::printf("catalogue:\n");
    const double catalogue = idleShare(b, 10);
    std::printf("bench idle-cpu-editor: %.1f %%\n", editor);
    std::printf("bench idle-cpu-catalogue: %.1f %%\n", catalogue);
    b.close();
    return 0;
}
