// Starting the app, headless, against a content server on 127.0.0.1 serving the small content
// build (VZ_CONTENT_SMALL): each start is a new process (this program run again), timed from just
// before it is spawned to the frame where it is ready, on the system's monotonic clock.
//   bench start-to-catalogue: T ms      a second start (content cached): until the catalogue's
//                                       first card takes a tap; median of 11 (target 300 ms)
//   bench first-start-to-tutorial: T s a fresh data folder: until the tutorial's dialog stands
//                                       over its opened pack; median of 5 (target 2 s)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchApp.h"

extern char** environ;

using namespace vz;
namespace fs = std::filesystem;

namespace {

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child: starts the app and writes the clock at the ready frame into `out`. "catalogue" is
// ready at the interactive catalogue, "tutorial" at the first start's dialog; "prepare" is a
// first start that goes on to the catalogue.
int child(const std::string& mode, const fs::path& data, const std::string& url, const fs::path& out) {
    bench::BenchApp b;
    if (!b.launch(bench::BenchApp::content(), data, url)) return 1;
    const bool ok = mode == "catalogue" ? b.app->until(bench::BenchApp::catalogueInteractive, 3000)
                                        : b.app->until(bench::BenchApp::tutorialShown, 6000);
    const int64_t at = nowNs();
    if (!ok) return 1;
    std::ofstream(out) << at;
    if (mode == "prepare") {
        // Leaves the data folder as after a first start passed: the tutorial's dialog closed, the
        // catalogue shown.
        b.app->frames(2);
        b.tap(bench::BenchApp::at("FirstTutorialDialog/Step2Button"));
        b.app->frames(30);
        b.tap(bench::BenchApp::at("PackButton"));
        if (!b.app->until(bench::BenchApp::onCatalogue, 600)) return 1;
        b.app->frames(30);
    }
    b.close();
    return 0;
}

// Runs this program as a child; milliseconds from the spawn to its ready frame, -1 on failure.
double timedStart(const std::string& mode, const fs::path& data, const std::string& url,
                  const fs::path& out) {
    std::error_code ec;
    fs::remove(out, ec);
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {exe, "--child", mode, data.string(), url, out.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int64_t t0 = nowNs();
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    int64_t at = 0;
    std::ifstream in(out);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !(in >> at)) return -1;
    return static_cast<double>(at - t0) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--child") return child(argv[2], argv[3], argv[4], argv[5]);
    const fs::path content = bench::BenchApp::content();
    if (content.empty()) {
        std::fprintf(stderr, "VZ_CONTENT_SMALL does not name a content build\n");
        return 1;
    }
    test::TempDir tmp("start_bench");
    bench::BenchApp server;
    const std::string url = server.serve(content);
    if (url.empty()) return 1;
    const fs::path out = tmp.path / "ready";

    std::vector<double> first;
    for (int run = 0; run < 5; ++run) {
        const double ms = timedStart("tutorial", tmp.path / ("fresh" + std::to_string(run)), url, out);
        if (ms < 0) {
            std::fprintf(stderr, "first start %d did not reach the tutorial\n", run);
            return 1;
        }
        first.push_back(ms);
    }
    const fs::path data = tmp.path / "cached";
    if (timedStart("prepare", data, url, out) < 0) {
        std::fprintf(stderr, "the first start did not pass\n");
        return 1;
    }
    std::vector<double> second;
    for (int run = 0; run < 11; ++run) {
        const double ms = timedStart("catalogue", data, url, out);
        if (ms < 0) {
            std::fprintf(stderr, "start %d did not reach the catalogue\n", run);
            return 1;
        }
        second.push_back(ms);
    }
    std::printf("first starts %.0f..%.0f ms, later starts %.0f..%.0f ms\n",
                *std::min_element(first.begin(), first.end()), *std::max_element(first.begin(), first.end()),
                *std::min_element(second.begin(), second.end()),
                *std::max_element(second.begin(), second.end()));
    std::printf("bench start-to-catalogue: %.0f ms\n", median(second));
    std::printf("bench first-start-to-tutorial: %.2f s\n", median(first) / 1000.0);
    return 0;
}
