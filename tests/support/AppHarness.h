#pragma once
// Runs the real app in-process on the headless backend, frame by frame, with its own data
// directory. One instance at a time; the destructor tears the scene down so the next test
// starts clean.
#include <string>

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
    // Steps frames until `pred` holds; false after `limit` frames.
    template <typename P>
    bool until(P pred, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            platform::Engine::instance().frame();
        }
        return pred();
    }
    bool launched = false;
};

}  // namespace vz::test
