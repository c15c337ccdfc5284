// Building the sound packs: the quick set (what CI and the tests build) and, unless --small-only,
// the full set, each into a fresh temporary folder, with the threads the builder picks itself.
//
//   bench_content_build [--small-only] [--jobs N]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/support/BuildDirs.h"
#include "../tests/support/TempDir.h"
#include "content/ContentBuilder.h"

namespace fs = std::filesystem;
using vz::tools::ContentBuilder;

namespace {

bool buildOnce(bool small, unsigned jobs, const char* name) {
    const vz::test::TempDir tmp("bench_content");
    const fs::path& out = tmp.path;
    ContentBuilder::Options o;
    o.recipes = fs::path(VZ_SOURCE_DIR) / "content";
    o.out = out;
    o.small = small;
    o.jobs = jobs;
    o.appVersion = VZ_CONTENT_APP_VERSION;
    ContentBuilder builder(o);
    const bool ok = builder.run();
    if (!ok) {
        std::fprintf(stderr, "build failed: %s\n", builder.error().c_str());
    } else {
        const auto& s = builder.summary();
        std::printf("%s: %d packs, %d loops, %.0f s of audio, render %.2f s, encode %.2f s\n", name, s.packs,
                    s.loops, s.audioSeconds, s.renderSeconds, s.encodeSeconds);
        std::printf("bench %s: %.2f s\n", name, s.totalSeconds);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    bool smallOnly = false;
    unsigned jobs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--small-only")
            smallOnly = true;
        else if (a == "--jobs" && i + 1 < argc)
            jobs = static_cast<unsigned>(std::atoi(argv[++i]));
    }
    if (!buildOnce(true, jobs, "content_small_build")) return 1;
    if (!smallOnly && !buildOnce(false, jobs, "content_full_build")) return 1;
    return 0;
}
