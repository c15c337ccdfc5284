#pragma once
// A real database file in a temp data directory, opened by a DBSingleton that runs its own
// start-up over frames. Frames are stepped by hand.
#include <gtest/gtest.h>

#include <string>

#include "appcore/BusyLocker.h"
#include "persistence/DBSingleton.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "support/TempDir.h"

struct DbFixture : ::testing::Test {
    vz::test::TempDir dir{"persistence"};
    vz::DBSingleton* dbs = nullptr;

    void SetUp() override {
        vz::platform::Scene::clear();
        vz::platform::RoutineScheduler::main().clear();
        vz::platform::Time::reset();
        vz::platform::Log::setEcho(false);
        vz::platform::Paths::setDataDir(dir.path.string());
        vz::BusyLocker::lockOperations = 0;
    }
    void TearDown() override {
        vz::platform::Scene::clear();
        vz::platform::RoutineScheduler::main().clear();
        vz::platform::Time::reset();
        vz::platform::Log::setEcho(true);
    }

    static void frame() {
        vz::platform::Time::beginFrame(1.0f / 60);
        vz::platform::Scene::tick();
    }

    // Creates the database component (as the main scene does) without stepping any frame.
    vz::DBSingleton* createDb() {
        auto* node = vz::platform::Node::create("DBSingleton");
        dbs = node->addComponent<vz::DBSingleton>();
        return dbs;
    }

    // Creates the component and steps frames until its start-up has finished and the busy lock
    // is released (bounded).
    vz::DBSingleton* startDb() {
        createDb();
        for (int i = 0; i < 40 && !(dbs->initialized && !vz::BusyLocker::isBusy()); ++i) frame();
        EXPECT_TRUE(dbs->initialized);
        return dbs;
    }

    // Destroys the component, closing the connection (a later run reopens the same file).
    void stopDb() {
        vz::platform::Scene::clear();
        dbs = nullptr;
    }

    int count(const std::string& sql, const vz::orm::DbArgs& args = {}) {
        return dbs->getIntByQuery(sql, args);
    }

    // Runs a routine on the main scheduler and returns the frames it took to finish.
    static int framesToFinish(vz::platform::Routine r, int limit = 100) {
        auto& sched = vz::platform::RoutineScheduler::main();
        const auto id = sched.start(nullptr, std::move(r));
        int frames = 0;
        while (id != 0 && sched.isRunning(id) && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }
};
