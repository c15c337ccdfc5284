// The app killed with SIGKILL at random moments of an editing session, fifty times over the same
// data folder: the database file stays sound every time, and every edit whose frame completed is
// there at the next start. The session runs in a child process (this test binary again, the
// real grid over the real file) that drops, moves and removes tiles with fingers and clears the
// grid, and tells the parent what the grid shows before and after each edit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "EditorFixture.h"
#include "platform/ui/Button.h"
#include "support/TempDir.h"

namespace editortest {
namespace {

namespace fs = std::filesystem;
using Model = std::set<std::tuple<int, int, int>>;  // col, row, pattern ID

constexpr const char* kDirEnv = "VZ_KILL_DIR";
constexpr const char* kSeedEnv = "VZ_KILL_SEED";
constexpr int kReportFd = 3;

std::string text(const Model& m) {
    std::string s;
    for (const auto& [x, y, p] : m)
        s += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(p) + ";";
    return s;
}
Model parse(const std::string& s) {
    Model m;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ';')) {
        int x = 0, y = 0, p = 0;
        if (std::sscanf(item.c_str(), "%d,%d,%d", &x, &y, &p) == 3) m.insert({x, y, p});
    }
    return m;
}

// The editing side: the real grid over the data folder the parent names.
struct KillSession : EditorFixture {
    fs::path own;
    KillSession() {
        if (const char* d = std::getenv(kDirEnv)) {
            own = dir.path;
            fs::remove_all(dir.path);
            dir.path = d;
        }
    }
    ~KillSession() override {
        if (!own.empty()) dir.path = own;  // the shared folder is the parent's to remove
    }
    void SetUp() override {
        if (!std::getenv(kDirEnv)) GTEST_SKIP() << "the editing side of KillLoop, run by it";
        EditorFixture::SetUp();
    }
    Model shown() {
        Model m;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 149; ++x)
                if (Tile* t = grid->presenterAt({x, y, 0})) m.insert({x, y, t->patternID()});
        return m;
    }
    static void report(const std::string& line) {
        const std::string l = line + "\n";
        if (write(kReportFd, l.data(), l.size()) != static_cast<ssize_t>(l.size())) _exit(5);
    }
};

TEST_F(KillSession, EditsUntilKilled) {
    std::mt19937 rng(static_cast<unsigned>(std::atoi(std::getenv(kSeedEnv) ? std::getenv(kSeedEnv) : "1")));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    report("R " + text(shown()));
    for (int i = 0; i < 100000; ++i) {
        const Model now = shown();
        const int what = pick(20);
        if (what < 9 || now.empty()) {
            const int c = pick(140), r = pick(14);
            const std::string group = pick(2) ? "pk_one" : "pk_two";
            report("B drop " + std::to_string(c) + " " + std::to_string(r));
            look(c, r);
            // From the palette, under the grid: a finger put down on the grid would pick up
            // the tile under it first.
            float top = 0, bottom = 0;
            grid->camera.gridWindowPx(top, bottom);
            const Vec2 start{screenOfCell(c, r).x, bottom + 40};
            dragFromPalette(0, group, start);
            const Vec2 to = fingerForPaletteTile(group, c, r);
            glide(0, start, to, 4);
            up(0, to);
            frame(2);
        } else {
            auto it = now.begin();
            std::advance(it, pick(static_cast<int>(now.size())));
            const auto [x, y, p] = *it;
            const std::string at = std::to_string(x) + " " + std::to_string(y);
            look(x, y);
            if (what < 14) {
                report("B move " + at);
                const int tx = std::clamp(x + pick(13) - 6, 0, 147), ty = std::clamp(y + pick(3) - 1, 0, 13);
                const Vec2 from = screenOfCell(x, y), to = screenOfCell(tx, ty);
                hold(0, from);
                glide(0, from, to, 4);
                up(0, to);
                frame(2);
            } else if (what < 19) {
                report("B remove " + at);
                tap(0, screenOfCell(x, y));
                frame(20);
                if (s.patternPopup->presenter()) grid->tilePopup.removePattern();
                frame(20);
            } else {
                report("B clear");
                grid->tilePopup.confirmClearTrackList();
                frame(20);
                tap(0,
                    RenderSystem::canvasToScreen(s.clearPopup->confirmButton->node().worldRect().center()));
                frame(20);
            }
        }
        report("E " + text(shown()));
    }
    _exit(0);
}

// What the database file holds of the pack's composition, read as the next start reads it.
Model stored(const std::string& file, std::string& integrity) {
    vz::orm::SQLiteConnection db;
    Model m;
    integrity = "cannot open";
    if (!db.open(file)) return m;
    const auto check = db.queryRows("PRAGMA integrity_check;");
    integrity = check.empty() || check[0].empty() ? "no answer" : check[0][0].asString();
    for (const auto& r :
         db.queryRows("SELECT c.colNumber, t.rowNumber, c.patternID FROM Cell c JOIN Track t ON "
                      "t.ID = c.trackID JOIN Composition k ON k.ID = t.compositionID WHERE "
                      "k.packName = 'pk' AND k.name = ?",
                      {vz::comp::CompositionPersistor::CURRENT_COMPOSITION_NAME}))
        m.insert({r[0].asInt(), r[1].asInt(), r[2].asInt()});
    return m;
}

// Whether the newest done journal step agrees with the stored cells: what it added is there and
// what it removed is not (a step written apart from its edit would break this at some kill).
bool newestStepAgrees(const std::string& file, std::string& why) {
    vz::orm::SQLiteConnection db;
    if (!db.open(file)) return false;
    const auto changes = db.queryRows(
        "SELECT e.kind, e.rowNumber, e.colNumber, e.patternID FROM EditChange e WHERE e.stepID = (SELECT "
        "MAX(s.ID) FROM EditStep s JOIN Composition k ON k.ID = s.compositionID WHERE k.packName = 'pk' AND "
        "s.undone = 0) ORDER BY e.seq");
    std::map<std::pair<int, int>, int> last;  // (col, row) -> kind of the last change there
    std::map<std::pair<int, int>, int> pattern;
    for (const auto& c : changes) {
        last[{c[2].asInt(), c[1].asInt()}] = c[0].asInt();
        pattern[{c[2].asInt(), c[1].asInt()}] = c[3].asInt();
    }
    for (const auto& [at, kind] : last) {
        const auto n = db.queryRows(
            "SELECT COUNT(1) FROM Cell c JOIN Track t ON t.ID = c.trackID JOIN Composition k ON k.ID = "
            "t.compositionID WHERE k.packName = 'pk' AND t.rowNumber = ? AND c.colNumber = ? AND c.patternID "
            "= ?",
            {at.second, at.first, pattern[at]});
        const bool there = !n.empty() && n[0][0].asInt() > 0;
        if (there != (kind == vz::orm::CellChange::ADDED)) {
            why = "cell " + std::to_string(at.first) + "," + std::to_string(at.second);
            return false;
        }
    }
    return true;
}

// Whether `after` is what an edit in flight at the kill may have left of `before`: nothing, or
// the edit done. A move is one transaction: a tile held at the kill is still stored where it was.
bool inFlightOutcome(const Model& before, const Model& after, const std::string& edit) {
    if (after == before) return true;
    std::stringstream in(edit);
    std::string kind;
    int x = -1, y = -1;
    in >> kind >> x >> y;
    if (kind == "clear") return after.empty();
    Model gone, added;
    for (const auto& t : before)
        if (!after.count(t)) gone.insert(t);
    for (const auto& t : after)
        if (!before.count(t)) added.insert(t);
    auto isAt = [&](const Model& m) {
        return m.size() == 1 && std::get<0>(*m.begin()) == x && std::get<1>(*m.begin()) == y;
    };
    if (kind == "drop") return gone.empty() && isAt(added);
    if (kind == "remove") return added.empty() && isAt(gone);
    if (kind == "move")
        return isAt(gone) && added.size() == 1 && std::get<2>(*added.begin()) == std::get<2>(*gone.begin());
    return false;
}

TEST(KillLoop, FiftyKillsAtRandomMomentsKeepTheFileSoundAndEveryCompletedEdit) {
    if (std::getenv(kDirEnv)) GTEST_SKIP();
    vz::test::TempDir shared("killloop");
    const std::string file = shared.file("vesmira.db");
    std::mt19937 rng(20261224);
    Model previous;  // what the file held after the last kill
    int completedEdits = 0, killedMidEdit = 0, killedAtStart = 0;
    for (int k = 0; k < 50; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(fds[1], kReportFd);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            setenv(kDirEnv, shared.str().c_str(), 1);
            setenv(kSeedEnv, std::to_string(k + 1).c_str(), 1);
            execl("/proc/self/exe", "test_editor", "--gtest_filter=KillSession.EditsUntilKilled", nullptr);
            _exit(127);
        }
        close(fds[1]);
        // One kill in five lands anywhere from the start (start-up and restore included); the rest
        // somewhere in the editing.
        const bool early = rng() % 5 == 0;
        const auto spawned = std::chrono::steady_clock::now();
        auto deadline = spawned + std::chrono::milliseconds(early ? rng() % 400 : 20000);
        std::string buf, restored, lastShown, inFlight;
        bool sawRestore = false;
        int edits = 0;
        auto take = [&](const std::string& line) {
            if (line.rfind("R ", 0) == 0) {
                sawRestore = true;
                restored = lastShown = line.substr(2);
                if (!early)
                    deadline =
                        std::chrono::steady_clock::now() + std::chrono::milliseconds(50 + rng() % 1500);
            } else if (line.rfind("B ", 0) == 0) {
                inFlight = line.substr(2);
            } else if (line.rfind("E ", 0) == 0) {
                lastShown = line.substr(2);
                inFlight.clear();
                ++edits;
            }
        };
        auto drain = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            while (poll(&p, 1, timeoutMs) > 0) {
                char chunk[4096];
                const ssize_t n = read(fds[0], chunk, sizeof chunk);
                if (n <= 0) return;
                buf.append(chunk, static_cast<size_t>(n));
                for (size_t nl; (nl = buf.find('\n')) != std::string::npos; buf.erase(0, nl + 1))
                    take(buf.substr(0, nl));
                if (timeoutMs > 0 && std::chrono::steady_clock::now() >= deadline) return;
            }
        };
        while (std::chrono::steady_clock::now() < deadline) drain(5);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        drain(0);  // lines written before the kill
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the session ended by itself (status " << status << ")";
        if (!early) {
            ASSERT_TRUE(sawRestore) << "the session never started";
        }

        std::string integrity;
        const Model now = stored(file, integrity);
        EXPECT_EQ(integrity, "ok");
        std::string why;
        EXPECT_TRUE(newestStepAgrees(file, why)) << "the journal's newest step disagrees at " << why;
        if (sawRestore) {
            // The start shows exactly what the file held.
            EXPECT_EQ(parse(restored), previous) << "restored " << restored;
            const Model shownLast = parse(lastShown);
            if (inFlight.empty()) {
                EXPECT_EQ(now, shownLast) << "stored " << text(now) << "\nshown   " << lastShown;
            } else {
                ++killedMidEdit;
                EXPECT_TRUE(inFlightOutcome(shownLast, now, inFlight))
                    << "during \"" << inFlight << "\": stored " << text(now) << "\nshown   " << lastShown;
            }
        } else {
            ++killedAtStart;
            EXPECT_EQ(now, previous) << "a start-up cut short changed the composition";
        }
        completedEdits += edits;
        previous = now;
    }
    std::printf(
        "kill loop: 50 kills, %d completed edits checked, %d kills during an edit, %d during start-up\n",
        completedEdits, killedMidEdit, killedAtStart);
    EXPECT_GT(completedEdits, 200);
}

}  // namespace
}  // namespace editortest
