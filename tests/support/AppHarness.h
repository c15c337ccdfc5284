#pragma once
// Runs the real app in-process on the headless backend, frame by frame, with its own data
// directory. One instance at a time; the destructor tears the scene down so the next test
// starts clean.
#include <chrono>
#include <string>
#include <thread>

#include "BuildDirs.h"
#include "TempDir.h"
#include "appcore/BusyLocker.h"
#include "platform/core/Paths.h"
#include "platform/input/Input.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/services/Engine.h"
#include "platform/tween/Tweens.h"
#include "scenes/AppLauncher.h"

namespace vz::test {

class AppHarness {
public:
    // `packsDir`: the pack catalogue (a content build's app/ folder); empty: the default.
    // `headless` false opens a real window (benchmarks under a virtual display).
    explicit AppHarness(const std::string& dataDir,
                        const std::string& contentUrl = "http://127.0.0.1:9/remote/",
                        const std::string& packsDir = "", bool headless = true) {
        scenes::LaunchOptions opt;
        opt.packsDir = packsDir;
        opt.headless = headless;
        opt.dataDir = dataDir;
        opt.contentUrl = contentUrl;
        opt.assetsDir = std::string(VZ_BINARY_DIR) + "/assets";
        launched = scenes::AppLauncher::launch(opt);
    }
    ~AppHarness() {
        platform::Scene::clear();
        platform::RoutineScheduler::main().clear();
        platform::Tweens::clear();
        platform::Input::reset();
        platform::Engine::instance().shutdown();
        platform::Time::reset();
        BusyLocker::lockOperations = 0;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) platform::Engine::instance().frame();
    }
    // Steps frames until `pred` holds; false after `limit` frames. A limit of kThreadWait frames
    // or more waits for work on other threads (downloads, decoding, the database), which an
    // undrawn frame outpaces many times over on a loaded machine: such a wait also lasts at
    // least kThreadWaitTime, a shorter one counts frames only.
    static constexpr int kThreadWait = 300;
    static constexpr std::chrono::seconds kThreadWaitTime{20};
    template <typename P>
    bool until(P pred, int limit = 600) {
        const auto end = std::chrono::steady_clock::now() + kThreadWaitTime;
        for (int i = 0;; ++i) {
            if (pred()) return true;
            if (i >= limit && (limit < kThreadWait || std::chrono::steady_clock::now() >= end)) break;
            platform::Engine::instance().frame();
            if (i >= limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    bool launched = false;
};

}  // namespace vz::test
