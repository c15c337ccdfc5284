// Cost of the database work the editor does while the user edits and opens a pack, on the disk
// that holds DIR (default: the system temp folder):
//   - one write-through edit: a drop (one INSERT) or a removal (one DELETE), each with its journal
//     step in the same transaction, median over many;
//   - restoring a full composition (15 rows x 149 cells) through the persistor, frames stepped
//     back to back, so the figure is the work, not the frame pacing.
// The headline figures use the app's settings (SQLite defaults: rollback journal, synchronous
// FULL); the same edits under WAL are printed for comparison.
//
//   bench_persistence_bench [DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../tests/support/TempDir.h"
#include "../tests/support/TestGrid.h"
#include "palette/PackInfo.h"
#include "persistence/Cell.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/DBSingleton.h"
#include "persistence/Pattern.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

namespace fs = std::filesystem;
using namespace vz;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void frame() {
    platform::Time::beginFrame(1.0f / 60);
    platform::Scene::tick();
}

so::PackInfo benchPack() {
    so::PackInfo p;
    p.packName = "bench";
    p.groupNames = {"bench_drums", "bench_bass", "bench_keys"};
    p.patternsCountInGroup = {10, 10, 10};
    return p;
}

// One run of the app with an open pack, its database in `dataDir`.
struct AppRun {
    so::PackInfo pack = benchPack();
    DBSingleton* db = nullptr;
    comp::CompositionPersistor* cp = nullptr;
    std::unique_ptr<TestGrid> grid;
    double worstPrepareFrameMs = 0;

    AppRun(const std::string& dataDir, const std::vector<std::string>& pragmas) {
        platform::Paths::setDataDir(dataDir);
        db = platform::Node::create("DBSingleton")->addComponent<DBSingleton>();
        while (!db->initialized) frame();
        for (const auto& p : pragmas) db->dbManager.execute(p);
        auto& sched = platform::RoutineScheduler::main();
        const auto prep = sched.start(nullptr, db->prepareDBForPackRoutine(pack));
        while (sched.isRunning(prep)) {
            const auto t0 = Clock::now();
            frame();
            worstPrepareFrameMs = std::max(worstPrepareFrameMs, ms(Clock::now() - t0));
        }
        cp = platform::Node::create("TrackListEditor")->addComponent<comp::CompositionPersistor>();
        grid = std::make_unique<TestGrid>(cp);
        grid->pack = &pack;
    }
    ~AppRun() {
        grid.reset();
        platform::Scene::clear();
        platform::RoutineScheduler::main().clear();
    }
    // Opens the pack; returns the total and the worst frame of the restore.
    std::pair<double, double> open() {
        double worst = 0;
        const auto t0 = Clock::now();
        cp->prepareORM();
        while (cp->isRestoring()) {
            const auto f0 = Clock::now();
            frame();
            worst = std::max(worst, ms(Clock::now() - f0));
        }
        return {ms(Clock::now() - t0), worst};
    }
};

struct EditFigures {
    double median, p90, max, prepareWorstFrame;
};

EditFigures measureEdits(const fs::path& dir, const std::vector<std::string>& pragmas) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    AppRun run(dir.string(), pragmas);
    run.open();
    std::mt19937 rng(7);
    std::vector<double> samples;
    const int edits = 300;
    for (int i = 0; i < edits + 20; ++i) {
        const platform::Vec3i pos{static_cast<int>(rng() % 149), static_cast<int>(rng() % 14), 0};
        const int g = static_cast<int>(rng() % 3), n = static_cast<int>(rng() % 10);
        const int id = orm::Pattern::getPattern("bench", run.pack.groupNames[g], n)->ID;
        auto* tile = run.grid->packTile(run.pack.groupNames[g], n, id);

        auto t0 = Clock::now();
        run.cp->setPresenterAtGridPos(tile, pos, true);  // drop: one INSERT and its step
        const double drop = ms(Clock::now() - t0);
        t0 = Clock::now();
        run.cp->destroyPresenterAtGridPos(pos, true);  // removal: one DELETE and its step
        const double pick = ms(Clock::now() - t0);
        if (i >= 20) {  // after a warm-up
            samples.push_back(drop);
            samples.push_back(pick);
        }
        if (i % 16 == 0) frame();
    }
    return {percentile(samples, 0.5), percentile(samples, 0.9), percentile(samples, 1.0),
            run.worstPrepareFrameMs};
}

}  // namespace

int main(int argc, char** argv) {
    platform::Log::setEcho(false);
    const char* env = std::getenv("VZ_BENCH_DIR");
    const vz::test::TempDir tmp("persistence_bench", argc > 1 ? fs::path(argv[1])
                                                     : env    ? fs::path(env)
                                                              : fs::path());
    const fs::path& base = tmp.path;

    struct Mode {
        const char* label;
        std::vector<std::string> pragmas;
    };
    const std::vector<Mode> modes = {
        {"journal=delete synchronous=full (app default)", {}},
        {"journal=wal synchronous=full", {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=FULL;"}},
        {"journal=wal synchronous=normal", {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=NORMAL;"}},
    };
    std::vector<EditFigures> figures;
    for (size_t i = 0; i < modes.size(); ++i) {
        figures.push_back(measureEdits(base / ("edits" + std::to_string(i)), modes[i].pragmas));
        std::printf("edit-write-through %s: median %.3f ms, p90 %.3f ms, max %.3f ms\n", modes[i].label,
                    figures.back().median, figures.back().p90, figures.back().max);
    }
    std::printf("pack preparation (one group of 10 patterns per frame), worst frame: %.3f ms\n",
                figures[0].prepareWorstFrame);

    // A full composition, stored once, then restored by fresh runs.
    const fs::path full = base / "restore";
    fs::create_directories(full);
    {
        AppRun run(full.string(), {});
        run.open();
        auto& db = run.db->dbManager;
        db.beginTransaction();
        for (int r = 0; r < 15; ++r)
            for (int c = 0; c < 149; ++c) {
                const int g = (r + c) % 3, n = (r * 149 + c) % 10;
                orm::Cell::insertCell(run.cp->tracks[static_cast<size_t>(r)].ID,
                                      orm::Pattern::getPattern("bench", run.pack.groupNames[g], n)->ID, c);
            }
        db.commit();
    }
    std::vector<double> totals, worst;
    size_t restored = 0;
    for (int i = 0; i < 5; ++i) {
        AppRun run(full.string(), {});
        const auto [total, worstFrame] = run.open();
        totals.push_back(total);
        worst.push_back(worstFrame);
        restored = run.grid->snapshot().size();
    }
    std::printf("restore-full-composition: %zu tiles, median total %.3f ms, worst frame (one row) %.3f ms\n",
                restored, percentile(totals, 0.5), percentile(worst, 0.5));

    std::printf("bench edit-write-through: %.3f ms\n", figures[0].median);
    std::printf("bench restore-full-composition: %.3f ms\n", percentile(totals, 0.5));
    return restored == 15 * 149 ? 0 : 1;
}
