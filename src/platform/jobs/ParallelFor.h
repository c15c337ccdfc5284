#pragma once
// Runs a body for the indices 0..count-1 on several threads at once, this one among them, and
// returns when all are done. Indices are handed out in increasing order, one at a time, to
// whichever thread is free; once `stop` says so, no further index is handed out, but every one
// handed out is run to its end. So the indices run are always 0..n-1 for some n (returned):
// a caller that stops on a failure has every index before the failing one run too.
//
// Threads that cannot be started are done without: the remaining threads, at least this one,
// take their share. The body must not throw.
#include <cstddef>
#include <functional>

namespace vz::platform {

class ParallelFor {
public:
    // `threads`: most threads used, this one included; 0 = one per hardware thread. Never more
    // than `count`.
    static size_t run(size_t count, size_t threads, const std::function<void(size_t)>& body,
                      const std::function<bool()>& stop = {});
    // One per hardware thread, at least 1.
    static size_t hardwareThreads();
};

}  // namespace vz::platform
