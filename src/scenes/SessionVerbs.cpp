#include "scenes/SessionVerbs.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/core/Paths.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/Engine.h"
#include "platform/ui/TextInputField.h"
#include "scenes/DesktopKeys.h"
#include "scenes/SessionContext.h"
#include "scenes/SessionDump.h"
#include "scenes/SessionScript.h"

namespace vz::scenes {

using namespace platform;
using Args = SessionArgList;
using Type = InputEvent::Type;

namespace {

// Kept as text because waitUntil parses it like a written limit and repeats it in the failure
// message.
const char* const kDefaultUntilSeconds = "10";
constexpr int kMaxWheelNotches = 100;

bool noArgs(const Args& a) { return a.empty(); }

// --- checks ------------------------------------------------------------------------------------

bool fitsWait(const Args& a) {
    // In "wait until cell 3 4 20" the target takes three words and moves `i` from 1 to 4; the one
    // word left, 20, is the limit.
    if (!a.empty() && a[0] == "until") {  // wait until TARGET [SECONDS]
        size_t i = 1;
        Args t;
        return SessionArgs::takeTarget(a, i, t) &&
               (i == a.size() ||
                (i + 1 == a.size() && SessionArgs::isDuration(a[i], SessionArgs::kMaxSeconds)));
    }
    if (a.size() != 2) return false;
    if (a[1] == "frames") return SessionArgs::isCount(a[0], SessionArgs::kMaxFrames);
    return a[1] == "seconds" && SessionArgs::isDuration(a[0], SessionArgs::kMaxSeconds);
}

// takeTarget moves `i` past the target, so at most one word may remain. In "down cell 2 3 1" the
// finger is 1, not part of the cell.
bool fitsPointer(const Args& a) {  // TARGET [FINGER]
    size_t i = 0;
    Args t;
    return SessionArgs::takeTarget(a, i, t) && a.size() <= i + 1 &&
           (i == a.size() || SessionArgs::isCount(a[i], SessionArgs::kMaxFinger));
}

bool fitsUp(const Args& a) {
    return a.empty() || (a.size() == 1 && SessionArgs::isCount(a[0], SessionArgs::kMaxFinger));
}

bool fitsTap(const Args& a) {
    size_t i = 0;
    Args t;
    return SessionArgs::takeTarget(a, i, t) && i == a.size();
}

bool fitsHold(const Args& a) {
    size_t i = 0;
    Args t;
    return SessionArgs::takeTarget(a, i, t) && i + 1 == a.size() &&
           SessionArgs::isDuration(a[i], SessionArgs::kMaxSeconds);
}

// Both targets advance the same index: drag "A" cell 1 2 0.5 moves it to 1, then to 4, where the
// duration must be the last word.
bool fitsDrag(const Args& a) {
    size_t i = 0;
    Args t, t2;
    return SessionArgs::takeTarget(a, i, t) && SessionArgs::takeTarget(a, i, t2) && i + 1 == a.size() &&
           SessionArgs::isDuration(a[i], SessionArgs::kMaxSeconds);
}

bool fitsSwipe(const Args& a) {
    return a.size() == 1 && (a[0] == "up" || a[0] == "down" || a[0] == "left" || a[0] == "right");
}

bool isWheelDirection(const std::string& d) {
    return d == "up" || d == "down" || d == "left" || d == "right";
}

bool fitsWheel(const Args& a) {  // TARGET DIRECTION [NOTCHES]
    size_t i = 0;
    Args t;
    if (!SessionArgs::takeTarget(a, i, t) || i >= a.size() || !isWheelDirection(a[i])) return false;
    ++i;
    int n = 0;
    // isCount accepts 0, so the lower bound is tested separately, once `n` has been filled in.
    return i == a.size() || (i + 1 == a.size() && SessionArgs::isCount(a[i], kMaxWheelNotches, &n) && n >= 1);
}

// The text must be quoted even when it is a single word, unlike key and snapshot names, which may
// be written either way.
bool fitsType(const Args& a) { return a.size() == 1 && SessionArgs::isQuoted(a[0]); }

bool fitsKey(const Args& a) {
    if (a.size() != 1) return false;
    const std::string k = SessionArgs::text(a[0]);
    return TextInputField::handlesKey(k) || DesktopKeys::handles(k);
}

bool fitsSnapshot(const Args& a) {
    // The name becomes a file in the snapshots folder: no path tricks.
    if (a.size() != 1) return false;
    const std::string name = SessionArgs::text(a[0]);
    for (unsigned char c : name)
        if (c < ' ' || c == 0x7F) return false;  // a control byte makes a file name no one can type
    return Paths::isPlainFileName(name);
}

// --- runs --------------------------------------------------------------------------------------

// Frames until the target can be found (an active object, a grid cell; a button that a tap would
// press), at most `seconds` of real time: loading runs on real threads, so frames alone say
// nothing about it.
std::string waitUntil(SessionContext& s, const Args& a) {
    // Index 0 holds "until".
    size_t i = 1;
    const Args target = SessionArgs::targetAt(a, i);
    const std::string limit = i < a.size() ? a[i] : kDefaultUntilSeconds;
    double seconds = 0;
    SessionArgs::isDuration(limit, SessionArgs::kMaxSeconds, &seconds);
    // A steady clock keeps the limit right when the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string why;
    for (;;) {
        // The order matters, because takesTouch accepts a name it can't find. Whichever test fails
        // leaves its reason in `why` for the timeout message.
        if (SessionScript::resolve(target, why) && SessionScript::takesTouch(target, why)) return {};
        // Tested after the target, so a limit of 0 still gets one look, without running a frame.
        if (std::chrono::steady_clock::now() >= deadline) break;
        s.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // let the workers run
    }
    return why + " after " + limit + " seconds";
}

std::string runWait(SessionContext& s, const Args& a) {
    if (a[0] == "until") return waitUntil(s, a);
    int frames = 0;
    double seconds = 0;
    if (a[1] == "frames") {
        SessionArgs::isCount(a[0], SessionArgs::kMaxFrames, &frames);
    } else {
        SessionArgs::isDuration(a[0], SessionArgs::kMaxSeconds, &seconds);
        // "wait 1.5 seconds" runs 90 frames. This is a count of frames, not a real-time delay as
        // in waitUntil.
        frames = SessionArgs::framesFor(seconds);
    }
    s.frames(frames);
    return {};
}

// down and move: finger F to the target, one frame.
std::function<std::string(SessionContext&, const Args&)> pointer(Type type) {
    // `type` is captured by value because the returned function stays in the table long after this
    // call has ended.
    return [type](SessionContext& s, const Args& a) -> std::string {
        size_t i = 0;
        std::string why;
        // Reading the target leaves `i` on the finger number, if there is one.
        const auto p = SessionScript::resolve(SessionArgs::targetAt(a, i), why);
        if (!p) return why;
        s.finger(type, SessionArgs::optionalFinger(a, i), *p);
        s.frames(1);
        return {};
    };
}

std::string runUp(SessionContext& s, const Args& a) {
    const int f = SessionArgs::optionalFinger(a, 0);
    // A release has no target of its own, so it happens where the finger was last put down or
    // moved to.
    s.finger(Type::FingerUp, f, s.lastAt(f));
    s.frames(1);
    return {};
}

// Finger 0 down on the target, two frames (or the seconds after the target), up, one frame.
std::string press(SessionContext& s, const Args& a, bool timed) {
    size_t i = 0;
    std::string why;
    const auto p = SessionScript::resolve(SessionArgs::targetAt(a, i), why);
    if (!p) return why;
    s.finger(Type::FingerDown, 0, *p);
    double seconds = 0;
    // Only hold has a word after its target; for tap, a[i] would be past the end.
    if (timed) SessionArgs::isDuration(a[i], SessionArgs::kMaxSeconds, &seconds);
    // At least one frame must pass, even for "hold TARGET 0", or the down and up events would both
    // be injected before the same frame.
    s.frames(timed ? std::max(1, SessionArgs::framesFor(seconds)) : 2);
    // The finger lifts where it went down, even if the target has moved meanwhile.
    s.finger(Type::FingerUp, 0, *p);
    s.frames(1);
    return {};
}

std::string runTap(SessionContext& s, const Args& a) { return press(s, a, false); }

std::string runHold(SessionContext& s, const Args& a) { return press(s, a, true); }

std::string runDrag(SessionContext& s, const Args& a) {
    size_t i = 0;
    std::string why;
    const auto p1 = SessionScript::resolve(SessionArgs::targetAt(a, i), why);
    if (!p1) return why;
    // Only the words are taken here, to bring `i` to the duration; the place is looked up after
    // the hold.
    const Args t2 = SessionArgs::targetAt(a, i);
    double secs = 0;
    SessionArgs::isDuration(a[i], SessionArgs::kMaxSeconds, &secs);
    s.finger(Type::FingerDown, 0, *p1);
    s.frames(30);  // held long enough to pick up (hold threshold 0.4 s)
    // The second target is found once the first is held: a pick-up may move things.
    const auto p2 = SessionScript::resolve(t2, why);
    if (!p2) return why;
    // One move per frame: 0.5 s gives 30 steps, and 0 s still gives one, straight to the end.
    const int n = std::max(1, SessionArgs::framesFor(secs));
    for (int k = 1; k <= n; ++k) {
        // `u` ends at exactly 1, so the last move lands on the target. With n = 4 it runs 0.25,
        // 0.5, 0.75, 1.
        const float u = static_cast<float>(k) / n;
        s.finger(Type::FingerMove, 0, *p1 + (*p2 - *p1) * u);
        s.frames(1);
    }
    // The finger rests on the target for a frame, so the release isn't in the same frame as the
    // last move.
    s.frames(1);
    s.finger(Type::FingerUp, 0, *p2);
    s.frames(1);
    return {};
}

std::string runSwipe(SessionContext& s, const Args& a) {
    // Distances are given in canvas units and scaled to pixels, so a swipe covers the same stretch
    // of canvas at any screen size.
    const float scale =
        RenderSystem::canvasScaleFor(RenderSystem::screenWidth(), RenderSystem::screenHeight());
    const Vec2 from{RenderSystem::screenWidth() / 2.f, RenderSystem::screenHeight() / 2.f};
    Vec2 d{};
    // Screen y grows downwards, so up is negative.
    if (a[0] == "up") d = {0, -600 * scale};
    if (a[0] == "down") d = {0, 600 * scale};
    if (a[0] == "left") d = {-600 * scale, 0};
    if (a[0] == "right") d = {600 * scale, 0};
    s.finger(Type::FingerDown, 0, from);
    s.frames(1);
    for (int k = 1; k <= 6; ++k) {
        // Six moves of 100 canvas units each. The float divisor matters: integer division would
        // give 0 until the last step.
        s.finger(Type::FingerMove, 0, from + d * (k / 6.f));
        s.frames(1);
    }
    s.finger(Type::FingerUp, 0, from + d);
    s.frames(1);
    return {};
}

// The wheel turned with the pointer over the target: up shows earlier rows, down later ones, left
// and right move rows sideways.
std::string runWheel(SessionContext& s, const Args& a) {
    size_t i = 0;
    std::string why;
    const auto p = SessionScript::resolve(SessionArgs::targetAt(a, i), why);
    if (!p) return why;
    const std::string& d = a[i];
    int notches = 1;
    if (i + 1 < a.size()) SessionArgs::isCount(a[i + 1], kMaxWheelNotches, &notches);
    const float n = static_cast<float>(notches);
    // Injected directly rather than through finger(), so the remembered place of finger 0 is left
    // alone.
    InputEvent e{Type::Wheel, 0, *p, {}};
    // Here up is positive, the reverse of the screen coordinates used for swipes: "down 3" gives
    // (0, -3).
    e.wheel = d == "up" ? Vec2{0, n} : d == "down" ? Vec2{0, -n} : d == "left" ? Vec2{-n, 0} : Vec2{n, 0};
    s.engine.inject(e);
    s.frames(1);
    return {};
}

std::string runType(SessionContext& s, const Args& a) {
    s.engine.inject({Type::Text, 0, {}, SessionArgs::text(a[0])});
    s.frames(1);
    return {};
}

std::string runKey(SessionContext& s, const Args& a) {
    s.engine.inject({Type::Key, 0, {}, SessionArgs::text(a[0])});
    s.frames(1);
    return {};
}

std::string runBackground(SessionContext& s, const Args&) {
    s.engine.sendToBackground();
    s.frames(1);
    return {};
}

std::string runForeground(SessionContext& s, const Args&) {
    s.engine.returnFromBackground();
    s.frames(1);
    return {};
}

std::string runSnapshot(SessionContext& s, const Args& a) {
    const std::string name = SessionArgs::text(a[0]);
    std::error_code ec;
    // With an error code the call doesn't throw; a folder that can't be made is left for the save
    // below to report. An existing folder is no error.
    std::filesystem::create_directories(s.snapshotsDir, ec);
    if (!s.engine.savePng(Paths::join(s.snapshotsDir, name + ".png"))) return "cannot write snapshot " + name;
    return {};
}

std::string runDump(SessionContext& s, const Args&) {
    // Without a dump path the command does nothing and still succeeds, so the same script runs
    // with or without one.
    if (!s.dumpPath.empty()) SessionDump::write(s.dumpPath);
    return {};
}

// Each entry lists usage, check and action in the order of SessionVerb's fields. The usage text is
// also the parse error shown when the check fails.
std::map<std::string, SessionVerb> makeTable() {
    return {
        {"wait",
         {"expected: wait N frames | wait S seconds | wait until TARGET [S] (N, S plain numbers, up to an "
          "hour)",
          fitsWait, runWait}},
        {"down", {"expected: down TARGET [FINGER]", fitsPointer, pointer(Type::FingerDown)}},
        {"move", {"expected: move TARGET [FINGER]", fitsPointer, pointer(Type::FingerMove)}},
        {"up", {"expected: up [FINGER]", fitsUp, runUp}},
        {"tap", {"expected: tap TARGET", fitsTap, runTap}},
        {"hold", {"expected: hold TARGET SECONDS (up to an hour)", fitsHold, runHold}},
        {"drag", {"expected: drag TARGET TARGET SECONDS (up to an hour)", fitsDrag, runDrag}},
        {"swipe", {"expected: swipe up|down|left|right", fitsSwipe, runSwipe}},
        {"wheel", {"expected: wheel TARGET up|down|left|right [NOTCHES] (1 to 100)", fitsWheel, runWheel}},
        {"type", {"expected: type \"TEXT\"", fitsType, runType}},
        {"key",
         {"expected: key NAME (" + TextInputField::keyList() + "; " + DesktopKeys::keyList() + ")", fitsKey,
          runKey}},
        {"background", {"background takes no arguments", noArgs, runBackground}},
        {"foreground", {"foreground takes no arguments", noArgs, runForeground}},
        {"snapshot", {"expected: snapshot NAME (a plain file name)", fitsSnapshot, runSnapshot}},
        {"dump", {"dump takes no arguments", noArgs, runDump}},
    };
}

}  // namespace

const std::map<std::string, SessionVerb>& SessionVerbs::all() {
    // Built once, on the first lookup, and never changed, so pointers returned by find stay valid
    // while the script runs.
    static const std::map<std::string, SessionVerb> table = makeTable();
    return table;
}

// Null for an unknown name. The match is exact, so case counts.
const SessionVerb* SessionVerbs::find(const std::string& verb) {
    const auto& t = all();
    const auto it = t.find(verb);
    return it == t.end() ? nullptr : &it->second;
}

}  // namespace vz::scenes
