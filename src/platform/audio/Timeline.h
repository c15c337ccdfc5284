#pragma once
// A timeline under construction: audio tracks, each a list of clips with start positions, and a
// duration that lasts up to the end of the last clip or is fixed. Main thread only. A Director
// plays a snapshot taken by setTimeline/rebuildGraph, so later edits are heard only after the
// next of those. A clip plays its whole length once from its start.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Frames.h"

namespace vz::platform {

class Timeline {
public:
    enum class DurationMode { ByClips, Fixed };

    struct Clip {
        std::shared_ptr<const AudioClip> clip;
        Frames start;
        Frames end() const { return start + clip->frames(); }
    };

    // Appends a track and returns its index (0, 1, ...).
    int addTrack();
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    // Starts at `startSeconds` rounded to the nearest frame. For grid positions prefer
    // addClipAtFrame(track, clip, barFrames * column): integer frames never drift.
    // False (logged) for an unknown track, a null clip or a negative start.
    bool addClip(int track, std::shared_ptr<const AudioClip> clip, double startSeconds);
    bool addClipAtFrame(int track, std::shared_ptr<const AudioClip> clip, Frames start);
    const std::vector<Clip>& clips(int track) const { return tracks_.at(track); }
    size_t clipCount() const;

    void setDurationByClips() { mode_ = DurationMode::ByClips; }
    void setFixedDuration(Frames length);
    void setFixedDurationSeconds(double seconds) { setFixedDuration(Frames::fromSeconds(seconds)); }
    DurationMode durationMode() const { return mode_; }
    // By clips: the latest clip end (0 when empty); fixed: the length set.
    Frames duration() const;

private:
    std::vector<std::vector<Clip>> tracks_;
    DurationMode mode_ = DurationMode::ByClips;
    Frames fixed_;
};

}  // namespace vz::platform
