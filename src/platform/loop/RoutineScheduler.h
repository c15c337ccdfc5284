#pragma once
// Runs routines once per frame. Each routine has an owner (a component, or null) and dies
// with it: stopAll(owner) ends every routine of that owner. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/loop/Routine.h"

namespace vz::platform {

using RoutineId = uint64_t;

class RoutineScheduler {
public:
    // The scheduler the main loop ticks.
    static RoutineScheduler& main();

    // Runs `routine` to its first suspension; returns 0 when it already finished.
    RoutineId start(const void* owner, Routine routine);
    // Resumes every routine whose wait is over, in start order.
    void tick();
    void stop(RoutineId id);
    void stopAll(const void* owner);
    void clear();
    bool isRunning(RoutineId id) const;
    size_t count() const;
    size_t countOf(const void* owner) const;

private:
    struct Entry {
        RoutineId id;
        const void* owner;
        Routine routine;
        bool dead = false;
    };
    void collect();

    std::vector<Entry> entries_;
    RoutineId nextId_ = 1;
    RoutineId running_ = 0;
    int depth_ = 0;
};

}  // namespace vz::platform
