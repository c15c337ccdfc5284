/*
 * Flattens a timeline's tracks into one list sorted by start, so that finding the clips around a
 * block takes two binary searches instead of a walk over the tracks. The search relies on that
 * order and on the longest clip length gathered while building.
 */
#include "platform/audio/TimelinePlan.h"

#include <algorithm>

#include "platform/audio/Timeline.h"

namespace vz::platform {

std::shared_ptr<const TimelinePlan> TimelinePlan::build(const Timeline& timeline,
                                                        std::vector<int> trackSlots) {
    auto plan = std::make_shared<TimelinePlan>();
    // Tracks without a given slot get -1; surplus slots are dropped.
    trackSlots.resize(static_cast<size_t>(timeline.trackCount()), -1);
    plan->trackSlots_ = std::move(trackSlots);
    plan->entries_.reserve(timeline.clipCount());
    plan->clips_.reserve(timeline.clipCount());
    for (int t = 0; t < timeline.trackCount(); ++t) {
        for (const auto& c : timeline.clips(t)) {
            if (c.clip->frames() <= Frames(0)) continue;
            plan->entries_.push_back({c.start.count(), c.end().count(), c.clip.get(), t});
            // Entries hold raw pointers; this shared copy keeps them valid.
            plan->clips_.push_back(c.clip);
            plan->longest_ = std::max(plan->longest_, c.clip->frames().count());
        }
    }
    // Stable: clips starting together are summed in track order, the order they were added.
    std::stable_sort(plan->entries_.begin(), plan->entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.start < b.start; });
    plan->duration_ = timeline.duration().count();
    return plan;
}

std::pair<size_t, size_t> TimelinePlan::candidates(int64_t from, int64_t to) const {
    // An entry sounds in [from, to) only if start < to and start + longest > from.
    auto byStart = [](const Entry& e, int64_t v) { return e.start < v; };
    // With longest_ 100 and from 1000 the search begins at start 901: a clip starting at 900 ends
    // by 1000 at the latest.
    auto first = std::lower_bound(entries_.begin(), entries_.end(), from - longest_ + 1, byStart);
    auto last = std::lower_bound(first, entries_.end(), to, byStart);
    return {static_cast<size_t>(first - entries_.begin()), static_cast<size_t>(last - entries_.begin())};
}

}  // namespace vz::platform
