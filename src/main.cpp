// vesmira: the app, or a headless session driven by a script.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/services/Engine.h"
#include "scenes/AppLauncher.h"
#include "scenes/RenderCommand.h"
#include "scenes/SessionScript.h"

namespace {

// The render command supplies the last part of the text itself, through the closing "%s".
void usage() {
    std::printf(
        "Usage: vesmira [options]\n"
        "  --data-dir DIR       private data directory (default: $XDG_DATA_HOME/vesmira)\n"
        "  --content-url URL    content server base URL for this run (path ending in remote/)\n"
        "  --assets DIR         shipped assets folder (default: assets beside the binary)\n"
        "  --packs DIR          the pack catalogue (a content build's app/ folder)\n"
        "  --size WxH           window or frame size in pixels (default 540x960)\n"
        "  --headless           no window: fixed 1/60 s frames, offscreen rendering\n"
        "  --script FILE        run a session script (with --headless), then exit\n"
        "  --dump FILE          write the session's JSON state dump there\n"
        "  --snapshots DIR      folder for the session's PNG snapshots\n"
        "  --mic-file FILE      the microphone hears this audio file (from its start at each recording)\n"
        "  --mic-loopback MS    the microphone hears the app's own sound MS milliseconds late\n"
        "  --no-mic             no microphone at all (headless default: a quiet tone)\n"
        "  --help, --version\n"
        "\n"
        "%s",
        vz::scenes::RenderCommand::usageText());
}

// An http(s) address with a host: anything else would only show up later as "no connection".
bool isHttpUrl(const std::string& url) {
    std::string lower = url;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* scheme : {"http://", "https://"}) {
        const size_t n = std::strlen(scheme);
        if (lower.size() <= n || lower.compare(0, n, scheme) != 0) continue;
        if (url[n] == '/' || url[n] == ':') return false;
        for (unsigned char c : url)
            if (c <= ' ' || c == 0x7F) return false;
        return true;
    }
    return false;
}

int usageError(const std::string& what) {
    std::fprintf(stderr, "vesmira: %s (see --help)\n", what.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "render") == 0)
        return vz::scenes::RenderCommand::run(std::vector<std::string>(argv + 2, argv + argc));
    vz::scenes::LaunchOptions opt;
    std::string script, dump, snapshots = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vesmira: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else if (a == "--version") {
            std::printf("vesmira %s\n", VZ_VERSION_NAME);
            return 0;
        } else if (a == "--headless") {
            opt.headless = true;
        } else if (a == "--data-dir") {
            opt.dataDir = value("--data-dir");
            if (opt.dataDir.empty()) return usageError("--data-dir needs a folder, not an empty name");
        } else if (a == "--content-url") {
            opt.contentUrl = value("--content-url");
            if (!isHttpUrl(opt.contentUrl))
                return usageError("--content-url " + opt.contentUrl +
                                  " is not an http:// or https:// address");
        } else if (a == "--assets") {
            opt.assetsDir = value("--assets");
        } else if (a == "--packs") {
            opt.packsDir = value("--packs");
        } else if (a == "--size") {
            const std::string v = value("--size");
            if (std::sscanf(v.c_str(), "%dx%d", &opt.width, &opt.height) != 2 || opt.width < 100 ||
                opt.height < 100) {
                std::fprintf(stderr, "vesmira: bad --size %s\n", v.c_str());
                return 2;
            }
        } else if (a == "--mic-file") {
            opt.mic.kind = vz::platform::HeadlessMicSource::Kind::File;
            opt.mic.file = value("--mic-file");
            opt.micGiven = true;
        } else if (a == "--mic-loopback") {
            const std::string v = value("--mic-loopback");
            char* end = nullptr;
            const long ms = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || ms < 0 || ms > 5000) {
                std::fprintf(stderr, "vesmira: bad --mic-loopback %s (milliseconds, 0 to 5000)\n", v.c_str());
                return 2;
            }
            opt.mic.kind = vz::platform::HeadlessMicSource::Kind::Loopback;
            opt.mic.loopbackDelayMs = static_cast<int>(ms);
            opt.micGiven = true;
        } else if (a == "--no-mic") {
            opt.mic.kind = vz::platform::HeadlessMicSource::Kind::None;
            opt.micGiven = true;
        } else if (a == "--script") {
            script = value("--script");
        } else if (a == "--dump") {
            dump = value("--dump");
        } else if (a == "--snapshots") {
            snapshots = value("--snapshots");
        } else {
            std::fprintf(stderr, "vesmira: unknown option %s (see --help)\n", a.c_str());
            return 2;
        }
    }
    if (!script.empty() && !opt.headless) {
        std::fprintf(stderr, "vesmira: --script needs --headless\n");
        return 2;
    }

    if (!dump.empty()) {
        // Checked now, not after the session: its result would otherwise be lost with a log line.
        std::error_code ec;
        const bool existed = std::filesystem::exists(dump, ec);
        if (std::filesystem::is_directory(dump, ec) || !std::ofstream(dump, std::ios::app))
            return usageError("--dump " + dump + " cannot be written");
        if (!existed) std::filesystem::remove(dump, ec);
    }

    vz::scenes::SessionScript session;
    if (!script.empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(script, ec))
            return usageError("--script " + script + " is a folder");
        std::ifstream in(script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "vesmira: cannot read script %s\n", script.c_str());
            return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        std::string error;
        if (!session.parse(ss.str(), error)) {
            std::fprintf(stderr, "vesmira: script error: %s\n", error.c_str());
            return 2;
        }
    }

    if (!vz::scenes::AppLauncher::launch(opt)) return 1;
    auto& engine = vz::platform::Engine::instance();
    int code = 0;
    if (opt.headless) {
        std::string error;
        if (!script.empty()) code = session.run(dump, snapshots, error);
        if (code != 0) std::fprintf(stderr, "vesmira: script error: %s\n", error.c_str());
    } else {
        engine.run();
    }
    // Components go first, while everything they unregister from still exists.
    vz::platform::Scene::clear();
    engine.shutdown();
    return code;
}
