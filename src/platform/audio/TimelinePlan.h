#pragma once
// The immutable form of a Timeline that the mixer reads on the audio thread: every clip with its
// start and end frame and its track's output slot, sorted by start. Built on the main thread;
// holds its clips alive; freed on the main thread after the mixer has let go of it.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Frames.h"

namespace vz::platform {

class Timeline;

class TimelinePlan {
public:
    struct Entry {
        int64_t start;  // frames, inclusive
        int64_t end;    // frames, exclusive
        const AudioClip* clip;
        int track;
    };

    // `trackSlots[t]` is the mixer source slot whose gain track t plays through, -1 for none.
    static std::shared_ptr<const TimelinePlan> build(const Timeline& timeline, std::vector<int> trackSlots);

    Frames duration() const { return Frames(duration_); }
    const std::vector<Entry>& entries() const { return entries_; }
    // Source slot of a track, or -1.
    int trackSlot(int track) const { return trackSlots_[static_cast<size_t>(track)]; }
    int trackCount() const { return static_cast<int>(trackSlots_.size()); }

    // Audio thread: the index range [first, last) of entries that may sound in [from, to);
    // callers still test each entry's end.
    std::pair<size_t, size_t> candidates(int64_t from, int64_t to) const;

private:
    std::vector<Entry> entries_;
    std::vector<int> trackSlots_;
    std::vector<std::shared_ptr<const AudioClip>> clips_;
    int64_t duration_ = 0;
    int64_t longest_ = 0;
};

}  // namespace vz::platform
