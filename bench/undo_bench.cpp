// Undo on the real grid over the real database, on the disk that holds DIR (default: the system
// temp folder):
//   - the undo of a move on a full grid (15 rows x 149 one-bar tiles but one free cell): the
//     database side (cells and journal in one transaction) and the grid side (the tile taken off
//     and made again), median over 200 undos;
//   - opening a pack whose journal holds 200 steps, against opening the same composition with an
//     empty journal (frames stepped back to back: the work, not the frame pacing).
// Prints
//   bench undo-latency: T ms        (target 2 ms, as an edit)
//   bench journal-restore: T ms     (extra over opening without a journal; target 20 ms)
//
//   bench_undo_bench [DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/TempDir.h"
#include "editor/grid/GridSceneBuilder.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "palette/AudioPatternSO.h"
#include "palette/PackInfo.h"
#include "persistence/Cell.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/DBSingleton.h"
#include "persistence/EditJournal.h"
#include "persistence/Pattern.h"
#include "persistence/SQLiteConnection.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/input/Input.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"

namespace fs = std::filesystem;
using namespace vz;
using namespace vz::platform;
namespace tl = orlenti::Vesmira::comp::TrackList;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBarMs = 2000;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void frame() {
    Time::beginFrame(1.0f / 60);
    Input::update();
    Scene::updatePass();
    Tweens::update();
    RoutineScheduler::main().tick();
    Scene::lateUpdatePass();
    Scene::flushDestroyed();
}

// One run of the app: the database in `dataDir`, the grid world, the pack opened.
struct AppRun {
    so::PackInfo pack;
    DBSingleton* db = nullptr;
    tl::GridScene s;
    comp::CompositionPersistor* cp = nullptr;
    std::shared_ptr<const AudioClip> bar = AudioClip::fromSamples(std::vector<int16_t>(44100 * 2 * 2, 0), 2);

    explicit AppRun(const std::string& dataDir) {
        Paths::setDataDir(dataDir);
        RenderSystem::fitCanvas(1080, 1920);
        db = Node::create("DBSingleton")->addComponent<DBSingleton>();
        while (!db->initialized) frame();
        pack.packName = "bench";
        pack.groupNames = {"bench_a", "bench_b", "bench_c"};
        pack.patternsCountInGroup = {10, 10, 10};
        auto& sched = RoutineScheduler::main();
        const auto prep = sched.start(nullptr, db->prepareDBForPackRoutine(pack));
        while (sched.isRunning(prep)) frame();
        s = tl::GridSceneBuilder::build();
        RenderSystem::fitCanvas(1080, 1920);
        cp = s.editor->cp;
        s.trackList->createPatternSO = [this](const std::string& g, int n) {
            auto p = std::make_shared<orlenti::Vesmira::Packs::AudioPatternSO>();
            p->audioClip = bar;
            p->packName = pack.packName;
            p->groupName = g;
            p->numberInGroup = n;
            p->patternMark = g.substr(6, 1);
            return p;
        };
        s.editor->packChoice().storeCurrentPackInfo(&pack);
        while (!s.trackList->startupDone()) frame();
        s.trackList->playPosition.setPackBarLength(kBarMs);
    }
    ~AppRun() {
        Scene::clear();
        RoutineScheduler::main().clear();
    }
    // Opens the pack; the time its restore took.
    double open() {
        const auto t0 = Clock::now();
        cp->prepareORM();
        while (cp->isRestoring()) frame();
        return ms(Clock::now() - t0);
    }
    int patternID(int i) const {
        return orm::Pattern::getPattern("bench", pack.groupNames[static_cast<size_t>(i % 3)], i % 10)->ID;
    }
    // Stores cells straight into the composition (one transaction), skipping `free`.
    void storeCells(int rows, int cols, int freeCol, int freeRow) {
        auto& c = db->dbManager;
        c.beginTransaction();
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < cols; ++x)
                if (x != freeCol || r != freeRow)
                    orm::Cell::insertCell(cp->tracks[static_cast<size_t>(r)].ID, patternID(r * 149 + x), x);
        c.commit();
    }
    // The user's move of the tile at `from` to `to`, as the drag's pick-up and drop make it.
    bool move(Vec3i from, Vec3i to) {
        auto* t = dynamic_cast<tl::AudioPatternTilePresenter05f*>(cp->getPresenterAtGridPos(from));
        if (!t || !cp->pullPresenterAtGridPos(from)) return false;
        s.trackList->dragging.dropPatternLogic(t, to, true);
        return cp->getPresenterAtGridPos(to) == t;
    }
};

}  // namespace

int main(int argc, char** argv) {
    Log::setEcho(false);
    const char* env = std::getenv("VZ_BENCH_DIR");
    const vz::test::TempDir tmp("undo_bench", argc > 1 ? fs::path(argv[1])
                                              : env    ? fs::path(env)
                                                       : fs::path());

    // Undo of a move on a full grid.
    std::vector<double> undos;
    size_t tiles = 0;
    {
        const fs::path dir = tmp.path / "undo";
        fs::create_directories(dir);
        AppRun run(dir.string());
        run.open();
        run.storeCells(15, 149, 148, 0);
        run.open();
        for (int i = 0; i < 220; ++i) {
            if (!run.move({147, 0, 0}, {148, 0, 0})) {
                std::fprintf(stderr, "the move was not stored\n");
                return 1;
            }
            frame();
            const auto t0 = Clock::now();
            const auto undone = run.cp->undo();
            const double t = ms(Clock::now() - t0);
            if (!undone) {
                std::fprintf(stderr, "nothing was undone\n");
                return 1;
            }
            if (i >= 20) undos.push_back(t);  // after a warm-up
            frame();
        }
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 149; ++x) tiles += run.cp->getPresenterAtGridXY(x, y) != nullptr;
    }
    std::printf("undo of a move on a grid of %zu tiles: median %.3f ms, worst %.3f ms over %zu undos\n",
                tiles, median(undos), *std::max_element(undos.begin(), undos.end()), undos.size());

    // Opening with a journal of 200 steps against opening without.
    const fs::path dir = tmp.path / "restore";
    fs::create_directories(dir);
    {
        AppRun run(dir.string());
        run.open();
        run.storeCells(15, 40, 39, 0);
        run.open();
        for (int i = 0; i < comp::EditJournal::DEPTH; ++i) {
            const bool ok = i % 2 == 0 ? run.move({38, 0, 0}, {39, 0, 0}) : run.move({39, 0, 0}, {38, 0, 0});
            if (!ok) return 1;
            frame();
        }
    }
    // The same file without its steps.
    const fs::path bare = tmp.path / "restore-bare";
    fs::create_directories(bare);
    fs::copy_file(dir / "vesmira.db", bare / "vesmira.db");
    {
        orm::SQLiteConnection c;
        if (!c.open((bare / "vesmira.db").string()) || c.execute("DELETE FROM EditChange;") < 0 ||
            c.execute("DELETE FROM EditStep;") < 0)
            return 1;
    }
    auto openings = [&](const fs::path& d, int steps) {
        std::vector<double> v;
        for (int i = 0; i < 9; ++i) {
            AppRun run(d.string());
            v.push_back(run.open());
            if (run.cp->journalDepths().undo != steps) return std::vector<double>{};
        }
        return v;
    };
    const auto with = openings(dir, comp::EditJournal::DEPTH), without = openings(bare, 0);
    if (with.empty() || without.empty()) {
        std::fprintf(stderr, "the journals were not as made\n");
        return 1;
    }
    std::printf("opening a pack of 599 tiles: median %.3f ms with 200 journal steps, %.3f ms without\n",
                median(with), median(without));

    std::printf("bench undo-latency: %.3f ms\n", median(undos));
    std::printf("bench journal-restore: %.3f ms\n", std::max(0.0, median(with) - median(without)));
    return 0;
}
