// My tracks with many exports: the real app headless (540 x 960, software renderer) with 500
// exported-track records and their MP3 files, the list scrolled from top to bottom and back one
// step per frame, drawing included; and how soon a 4-minute track starts to sound. Prints
//   bench mytracks-scroll-frame: X ms        mean frame while scrolling (target 4 ms)
//   bench mytracks-scroll-worst-frame: X ms
//   bench mytracks-track-start: X ms         median, open to the first block decoded (target 100 ms)
// VZ_BENCH_PNG=FILE saves a frame a third of the way down, to compare the drawing before and
// after a change pixel by pixel.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/AppHarness.h"
#include "export/mytracks/MyTracksView.h"
#include "persistence/DBSingleton.h"
#include "platform/audio/StreamingClip.h"
#include "platform/codec/LameEncoder.h"
#include "platform/core/InputEvent.h"
#include "platform/ui/ScrollRect.h"
#include "scenes/SessionScript.h"

using namespace vz;
using namespace vz::platform;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool writeMp3(const fs::path& file, double seconds) {
    auto created = LameEncoder::create({});
    if (!created) return false;
    auto& enc = created.value();
    const int frames = static_cast<int>(seconds * 44100);
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
        pcm[2 * static_cast<size_t>(i)] = pcm[2 * static_cast<size_t>(i) + 1] =
            static_cast<int16_t>(6000 * std::sin(i * 2 * M_PI * 440 / 44100));
    std::vector<uint8_t> out;
    if (!enc->encode(pcm.data(), frames, out) || !enc->flush(out)) return false;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return true;
}

// Presses and releases a finger at the screen point the path resolves to, with frames in between
// so the app handles both events. Returns false, with the reason on stderr, when the path does not
// resolve.
bool tap(test::AppHarness& app, const std::string& path) {
    std::string why;
    auto p = scenes::SessionScript::resolve({"\"" + path}, why);
    if (!p) {
        std::fprintf(stderr, "no %s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    Engine::instance().inject({InputEvent::Type::FingerDown, 0, *p, {}});
    app.frames(2);
    Engine::instance().inject({InputEvent::Type::FingerUp, 0, *p, {}});
    app.frames(1);
    return true;
}

// Median over 21 fresh opens of the same file (the eleventh value after sorting), or -1 when the
// file cannot be made or a run ends before 1024 frames are decoded.
double trackStartMs(const fs::path& dir) {
    const fs::path file = dir / "four_minutes.mp3";
    if (!writeMp3(file, 240.0)) return -1;
    std::vector<double> ms;
    for (int run = 0; run < 21; ++run) {
        const auto t0 = Clock::now();
        auto stream = StreamingClip::openFile(file.string());
        // The inputComplete test ends the wait for a stream that finishes early; the 100 us sleep
        // limits how finely the start is timed.
        while (stream->framesDecoded().count() < 1024 && !stream->inputComplete())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (stream->framesDecoded().count() < 1024) return -1;
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main() {
    test::TempDir tmp("mytracks_bench");
    const fs::path data = tmp.path / "data";
    test::AppHarness app(data.string());
    if (!app.launched || !app.until([] { return DBSingleton::I && DBSingleton::I->initialized; }, 3000)) {
        std::fprintf(stderr, "the app did not start\n");
        return 1;
    }
    app.frames(30);

    const int rows = 500;
    const fs::path one = tmp.path / "one.mp3";
    if (!writeMp3(one, 1.0)) return 1;
    for (int i = 1; i <= rows; ++i) {
        const std::string name = "Track " + std::to_string(i);
        const std::string fileName = "Vesmira " + name + ".mp3";
        DBSingleton::db().execute(
            "INSERT INTO Exportition(ID, compositionID, packName, displayName, fileName, clipLength) "
            "VALUES(?, 1, 'neon_trap', ?, ?, ?)",
            {i, name, fileName, 60.0 + i % 180});
        fs::copy_file(one, data / fileName, fs::copy_options::overwrite_existing);
    }
    if (!tap(app, "MyTracksTab")) return 1;
    app.frames(30);
    auto* view = wdgt::MyTracksView::I;
    if (!view || !view->scrollRect || static_cast<int>(view->myTrackWidgets.size()) != rows) {
        std::fprintf(stderr, "My tracks did not list the %d tracks\n", rows);
        return 1;
    }

    const float end = view->scrollRect->maxScrollOffset().y;
    const int steps = 600;
    double total = 0, worst = 0;
    for (int i = 0; i < 2 * steps; ++i) {
        const int k = i < steps ? i : 2 * steps - i;
        view->scrollRect->setScrollOffset({0, end * static_cast<float>(k) / steps});
        const auto t0 = Clock::now();
        Engine::instance().frame();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        total += ms;
        worst = std::max(worst, ms);
        if (i == steps / 3 && std::getenv("VZ_BENCH_PNG"))
            Engine::instance().savePng(std::getenv("VZ_BENCH_PNG"));
    }
    std::printf("bench mytracks-scroll-frame: %.3f ms\n", total / (2 * steps));
    std::printf("bench mytracks-scroll-worst-frame: %.3f ms\n", worst);

    const double start = trackStartMs(tmp.path);
    if (start < 0) {
        std::fprintf(stderr, "the 4-minute track did not start\n");
        return 1;
    }
    std::printf("bench mytracks-track-start: %.3f ms\n", start);
    return 0;
}
