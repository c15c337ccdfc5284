// The stored composition survives the end of a run and a process killed in the middle of a
// stream of edits.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "DbFixture.h"
#include "appcore/BusyLocker.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/ContentUpdate.h"
#include "persistence/Exportition.h"
#include "persistence/Pattern.h"
#include "support/TestGrid.h"

using namespace vz;
using vz::comp::CompositionPersistor;
using vz::platform::Vec3i;
using Grid = std::map<std::pair<int, int>, std::string>;

namespace {

so::PackPatternRows testPack() {
    so::PackPatternRows p;
    p.packName = "pk";
    p.groupNames = {"pk_drums", "pk_bass", "pk_keys"};
    p.patternsCountInGroup = {4, 3, 2};
    return p;
}

// A deterministic stream of edits of every kind the grid makes: drops (one INSERT), pick-ups
// (one DELETE), voice recordings (a transaction) and their removal (a cascade). The same seed
// gives the same stream in the editing child and in the checking parent.
struct EditScript {
    struct Edit {
        enum Kind { Drop, PickUp, Voice } kind;
        Vec3i pos;
        std::string group;  // pack group, or the recording's file name
        int number = 0;
    };
    std::mt19937 rng{20240131};
    Grid model;  // as TestGrid::snapshot writes it
    int step = 0;

    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    Vec3i freeCell(int row) {
        for (;;) {
            Vec3i p{pick(149), row, 0};
            if (!model.count({p.x, p.y})) return p;
        }
    }
    Edit next() {
        ++step;
        const auto pack = testPack();
        const int roll = pick(10);
        if (roll < 2 && !model.empty()) {  // pick up any placed tile
            auto it = model.begin();
            std::advance(it, pick(static_cast<int>(model.size())));
            return {Edit::PickUp, {it->first.first, it->first.second, 0}, "", 0};
        }
        if (roll == 2) {
            int highest = -1;
            for (auto& [pos, key] : model)
                if (key.rfind("VOICE:", 0) == 0)
                    highest = std::max(highest, std::stoi(key.substr(key.rfind('/') + 1)));
            return {Edit::Voice, freeCell(14), "v" + std::to_string(step) + "_microphone.wav", highest + 1};
        }
        const int g = pick(3);
        return {Edit::Drop, freeCell(pick(14)), pack.groupNames[g], pick(pack.patternsCountInGroup[g])};
    }
    void apply(const Edit& e) {
        if (e.kind == Edit::PickUp)
            model.erase({e.pos.x, e.pos.y});
        else
            model[{e.pos.x, e.pos.y}] =
                (e.kind == Edit::Voice ? "VOICE:" : "") + e.group + "/" + std::to_string(e.number);
    }
};

// The app side of an edit: what the grid calls on the persistor.
bool perform(CompositionPersistor& cp, TestGrid& grid, const EditScript::Edit& e) {
    switch (e.kind) {
        case EditScript::Edit::Drop: {
            const auto p = orm::Pattern::getPattern("pk", e.group, e.number);
            if (!p) return false;
            grid.dropPatternLogic(grid.packTile(e.group, e.number, p->ID), e.pos, true);
            return true;
        }
        case EditScript::Edit::PickUp:
            cp.destroyPresenterAtGridPos(e.pos, true);
            return true;
        case EditScript::Edit::Voice:
            return cp.createNewVoicePresenterAtPos(e.pos, e.group) != nullptr;
    }
    return false;
}

struct Reliability : DbFixture {
    so::PackPatternRows pk = testPack();
    CompositionPersistor* cp = nullptr;
    std::unique_ptr<TestGrid> grid;

    // One run of the app up to an open pack.
    bool startRun() {
        createDb();
        for (int i = 0; i < 40 && !(dbs->initialized && !BusyLocker::isBusy()); ++i) frame();
        if (!dbs->initialized) return false;
        auto& sched = vz::platform::RoutineScheduler::main();
        const auto prep = sched.start(nullptr, dbs->prepareDBForPackRoutine(pk));
        while (sched.isRunning(prep)) frame();
        cp = vz::platform::Node::create("TrackListEditor")->addComponent<CompositionPersistor>();
        grid = std::make_unique<TestGrid>(cp);
        grid->pack = &pk;
        cp->prepareORM();
        for (int i = 0; i < 400 && cp->isRestoring(); ++i) frame();
        return !cp->isRestoring() && cp->tracks.size() == 15;
    }
    void endRun() {
        grid.reset();
        cp = nullptr;
        stopDb();
    }
    std::string integrity() { return dbs->dbManager.queryRows("PRAGMA integrity_check;")[0][0].asString(); }
};

// The editing child: edits until it is killed, reporting each edit once it has returned.
[[noreturn]] void editUntilKilled(Reliability& run, int reportFd) {
    if (!run.startRun()) _exit(3);
    EditScript script;
    for (int i = 0;; ++i) {
        const auto e = script.next();
        if (!perform(*run.cp, *run.grid, e)) _exit(4);
        script.apply(e);
        DbFixture::frame();
        if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(5);
    }
}

}  // namespace

TEST_F(Reliability, AnEarlierRunsFileOpensWithNoLoss) {
    ASSERT_TRUE(startRun());
    EditScript script;
    for (int i = 0; i < 60; ++i) {
        const auto e = script.next();
        ASSERT_TRUE(perform(*cp, *grid, e));
        script.apply(e);
    }
    ASSERT_EQ(grid->snapshot(), script.model);
    const auto comp = cp->getCurrentComposition();
    ASSERT_TRUE(orm::Exportition::create(*comp, "Pack 1", "Vesmira Pack 1.mp3"));
    orm::ContentUpdate::setContentExist();
    endRun();

    ASSERT_TRUE(startRun());
    EXPECT_EQ(integrity(), "ok");
    EXPECT_EQ(grid->snapshot(), script.model);
    EXPECT_EQ(orm::Exportition::getAll().size(), 1u);
    EXPECT_TRUE(orm::ContentUpdate::isContentExist());
}

TEST_F(Reliability, AProcessKilledMidStreamLeavesASoundFileWithEveryReturnedEdit) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        editUntilKilled(*this, fds[1]);
    }
    close(fds[1]);

    // Let it run a good stretch of edits, then kill it wherever it is.
    int reported = 0;
    auto readReports = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, timeoutMs) > 0) {
            int i;
            if (read(fds[0], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) return;
            EXPECT_EQ(i, reported);
            reported = i + 1;
            if (timeoutMs > 0 && reported >= 150) return;
        }
    };
    readReports(20000);
    ASSERT_GE(reported, 150) << "the child stopped editing early";
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with status " << status;
    readReports(0);  // reports already written before the kill
    close(fds[0]);

    // Every reported edit is in; at most the one running at the kill may be in too.
    EditScript script;
    for (int i = 0; i < reported; ++i) script.apply(script.next());
    const Grid returned = script.model;
    script.apply(script.next());
    const Grid oneMore = script.model;

    ASSERT_TRUE(startRun());
    EXPECT_EQ(integrity(), "ok");
    const Grid restored = grid->snapshot();
    EXPECT_TRUE(restored == returned || restored == oneMore)
        << "restored " << restored.size() << " tiles, expected " << returned.size() << " after " << reported
        << " edits";
    EXPECT_FALSE(dbs->dbManager.inTransaction());
}
