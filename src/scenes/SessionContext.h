#pragma once
// What a running headless-session command works with: the engine (frames, injected input, the
// background switch, PNG snapshots), where each finger was last, and the dump and snapshot
// places given on the command line.
#include <string>
#include <utility>

#include "platform/core/InputEvent.h"
#include "platform/core/Math.h"

namespace vz::platform {
class Engine;
}

namespace vz::scenes {

class SessionContext {
public:
    SessionContext(platform::Engine& e, std::string dump, std::string snapshots)
        : engine(e), dumpPath(std::move(dump)), snapshotsDir(std::move(snapshots)) {}

    platform::Engine& engine;
    const std::string dumpPath;      // empty: no dump
    const std::string snapshotsDir;  // made when the first snapshot is written

    static constexpr int kFingers = 16;

    // Runs `n` frames.
    void frames(int n);
    // Injects a finger event at screen pixels `p` and remembers where the finger is.
    void finger(platform::InputEvent::Type type, int f, platform::Vec2 p);
    // Where finger `f` (clamped to 0..15) was last.
    platform::Vec2 lastAt(int f) const;

private:
    platform::Vec2 last_[kFingers] = {};
};

}  // namespace vz::scenes
