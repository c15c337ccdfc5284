#include "platform/loop/RoutineScheduler.h"

#include <algorithm>

namespace vz::platform {

RoutineScheduler& RoutineScheduler::main() {
    static RoutineScheduler s;
    return s;
}

RoutineId RoutineScheduler::start(const void* owner, Routine routine) {
    if (!routine.valid()) return 0;
    const RoutineId id = nextId_++;
    // Started synchronously; the entry is added first so the routine can stop itself.
    entries_.push_back(Entry{id, owner, Routine(), false});
    ++depth_;
    const RoutineId outer = running_;
    running_ = id;
    routine.begin();
    running_ = outer;
    --depth_;
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end() || it->dead || routine.done()) {
        if (it != entries_.end()) it->dead = true;
        if (depth_ == 0) collect();
        return 0;
    }
    it->routine = std::move(routine);
    return id;
}

void RoutineScheduler::tick() {
    ++depth_;
    // Routines started during this pass wait for their own conditions; index loop because
    // starting a routine may grow the vector.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].dead || !entries_[i].routine.valid()) continue;
        const RoutineId id = entries_[i].id;
        running_ = id;
        // step may start routines (reallocating entries_), so re-find by index afterwards.
        Routine current = std::move(entries_[i].routine);
        const bool finished = current.step();
        running_ = 0;
        if (entries_[i].id == id && !entries_[i].dead && !finished) {
            entries_[i].routine = std::move(current);
        } else {
            entries_[i].dead = true;
        }
    }
    --depth_;
    if (depth_ == 0) collect();
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e.id == id && !e.dead) {
            e.dead = true;
            // A running routine is moved out while it runs; it is dropped when it suspends.
            e.routine = Routine();
        }
    }
    if (depth_ == 0) collect();
}

void RoutineScheduler::stopAll(const void* owner) {
    for (auto& e : entries_) {
        if (e.owner == owner && !e.dead) {
            e.dead = true;
            e.routine = Routine();
        }
    }
    if (depth_ == 0) collect();
}

void RoutineScheduler::clear() {
    for (auto& e : entries_) {
        e.dead = true;
        e.routine = Routine();
    }
    if (depth_ == 0) collect();
}

bool RoutineScheduler::isRunning(RoutineId id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.id == id && !e.dead; });
}

size_t RoutineScheduler::count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

size_t RoutineScheduler::countOf(const void* owner) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [&](const Entry& e) { return !e.dead && e.owner == owner; }));
}

void RoutineScheduler::collect() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                   entries_.end());
}

}  // namespace vz::platform
