/*
 * Steps the engine and injects finger events for session commands, remembering where fingers 0 to
 * 15 were so that a release can reuse the place.
 */
#include "scenes/SessionContext.h"

#include <algorithm>

#include "platform/services/Engine.h"

namespace vz::scenes {

using namespace platform;

void SessionContext::frames(int n) {
    for (int k = 0; k < n; ++k) engine.frame();
}

void SessionContext::finger(InputEvent::Type type, int f, Vec2 p) {
    if (f >= 0 && f < kFingers) last_[f] = p;
    engine.inject({type, f, p, {}});
}

Vec2 SessionContext::lastAt(int f) const { return last_[std::clamp(f, 0, kFingers - 1)]; }

}  // namespace vz::scenes
