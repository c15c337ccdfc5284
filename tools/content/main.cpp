// vesmira-content: builds the sound packs from the recipes, serves the result, inspects a pack.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "content/ContentBuilder.h"
#include "content/PackInspector.h"
#include "content/StaticFileServer.h"

#ifndef VZ_CONTENT_APP_VERSION
#error "VZ_CONTENT_APP_VERSION must name the app's version (set by tools/CMakeLists.txt)"
#endif

namespace {

namespace fs = std::filesystem;
using vz::tools::ContentBuilder;
using vz::tools::PackInspector;
using vz::tools::StaticFileServer;

const char* USAGE =
    "usage:\n"
    "  vesmira-content build RECIPES --out DIR [--small] [--jobs N] [--verbose]\n"
    "      renders the packs of RECIPES/*.recipe into DIR/remote (the content server's folder)\n"
    "      and DIR/app (the app's catalogue); --small builds only the packs flagged 'small'\n"
    "  vesmira-content serve DIR [--port P] [--host H] [--log] [--isolate PREFIX]\n"
    "      serves DIR over HTTP (default 127.0.0.1:8080; --port 0 picks a free port); paths under\n"
    "      PREFIX (\"/web/\") come with the cross-origin isolation headers WebAssembly threads need\n"
    "  vesmira-content inspect PACKDIR [--mix FILE.wav] [--picture FILE.png]\n"
    "      checks a built pack (DIR/remote/packs/NAME) and prints level, seam and spectrum per\n"
    "      loop; --mix writes every group's first loop mixed together, --picture their\n"
    "      spectrograms (one strip per group, the mix last)\n";

// An empty reason means help was asked for: the text goes to stdout and the exit code is 0.
// Otherwise the reason and the text go to stderr and the code is 2, which callers return as it is.
int usage(const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "vesmira-content: %s\n", why.c_str());
    std::fputs(USAGE, why.empty() ? stdout : stderr);
    return why.empty() ? 0 : 2;
}

// The whole string must be a decimal number within lo..hi: "80x" fails because end stops at the x,
// and "" fails on the empty check. A value too big for long is saturated by strtol and then fails
// the range check, as long as hi is below the largest long. out is written even on failure.
bool toNumber(const std::string& s, long lo, long hi, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == '\0' && out >= lo && out <= hi;
}

int build(const std::vector<std::string>& args) {
    ContentBuilder::Options o;
    o.appVersion = VZ_CONTENT_APP_VERSION;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        long n = 0;
        if (a == "--out" && i + 1 < args.size())
            o.out = args[++i];
        else if (a == "--small")
            o.small = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--jobs" && i + 1 < args.size() && toNumber(args[i + 1], 1, 256, n)) {
            o.jobs = static_cast<unsigned>(n);
            ++i;
        } else if (a.rfind("--", 0) != 0 && o.recipes.empty())
            o.recipes = a;
        else
            return usage("build: unexpected '" + a + "'");
    }
    if (o.recipes.empty() || o.out.empty()) return usage("build needs RECIPES and --out DIR");
    ContentBuilder builder(o);
    if (!builder.run()) {
        std::fprintf(stderr, "vesmira-content: build failed: %s\n", builder.error().c_str());
        return 1;
    }
    const auto& s = builder.summary();
    for (const std::string& line : s.lines) std::printf("%s\n", line.c_str());
    std::printf(
        "built %d packs, %d loops, %.0f s of audio, %.1f MB in %s/remote; render %.1f s, check %.1f s, "
        "encode %.1f s, shipped files checked %.1f s, total %.1f s%s\n",
        s.packs, s.loops, s.audioSeconds, static_cast<double>(s.remoteBytes) / 1e6, o.out.c_str(),
        s.renderSeconds, s.checkSeconds, s.encodeSeconds, s.shippedCheckSeconds, s.totalSeconds,
        s.declickedLoops > 0 ? (", " + std::to_string(s.declickedLoops) + " seams eased").c_str() : "");
    return 0;
}

int serve(const std::vector<std::string>& args) {
    std::string dir;
    std::string host = "127.0.0.1";
    long port = 8080;
    bool log = false;
    std::string isolate;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--port" && i + 1 < args.size()) {
            if (!toNumber(args[++i], 0, 65535, port)) return usage("serve: bad port '" + args[i] + "'");
        } else if (a == "--host" && i + 1 < args.size())
            host = args[++i];
        else if (a == "--log")
            log = true;
        else if (a == "--isolate" && i + 1 < args.size())
            isolate = args[++i];
        else if (a.rfind("--", 0) != 0 && dir.empty())
            dir = a;
        else
            return usage("serve: unexpected '" + a + "'");
    }
    if (dir.empty()) return usage("serve needs DIR");
    // SIGINT and SIGTERM are taken by one thread that stops the server; the server's own threads,
    // started after this, inherit the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    StaticFileServer server(dir);
    server.setAccessLog(log);
    server.setIsolatedFolder(isolate);
    if (server.bind(host, static_cast<int>(port)) < 0) return 1;
    std::thread watcher([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    std::printf("serving %s on %s\n", dir.c_str(), server.url().c_str());
    std::fflush(stdout);
    const bool ok = server.run();
    ::kill(::getpid(), SIGTERM);  // wakes the watcher if the server ended on its own
    watcher.join();
    return ok ? 0 : 1;
}

// The mix and picture paths stay empty unless asked for. The report is printed even when the pack
// fails its checks, and the exit code then tells: 0 for a good pack, 1 for a bad one.
int inspect(const std::vector<std::string>& args) {
    std::string dir;
    std::string mix;
    std::string picture;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--mix" && i + 1 < args.size())
            mix = args[++i];
        else if (args[i] == "--picture" && i + 1 < args.size())
            picture = args[++i];
        else if (args[i].rfind("--", 0) != 0 && dir.empty())
            dir = args[i];
        else
            return usage("inspect: unexpected '" + args[i] + "'");
    }
    if (dir.empty()) return usage("inspect needs PACKDIR");
    const PackInspector::Report report = PackInspector::inspect(dir, mix, picture);
    for (const std::string& line : PackInspector::describe(report)) std::printf("%s\n", line.c_str());
    return report.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("no command");
    const std::string cmd = argv[1];
    // argc is at least 2 here, so the range is valid, and it is empty when the command stands
    // alone. Each command then sees only its own arguments.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (cmd == "build") return build(args);
    if (cmd == "serve") return serve(args);
    if (cmd == "inspect") return inspect(args);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") return usage("");
    return usage("unknown command '" + cmd + "'");
}
