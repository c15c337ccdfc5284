/*
 * Edits a timeline's tracks and works out how long it lasts. A start given in seconds is turned
 * into frames once and handed to the frame version, which does the remaining checks, so both ways
 * in refuse the same input. A refused call is logged and leaves the tracks as they were.
 */
#include "platform/audio/Timeline.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

namespace vz::platform {

int Timeline::addTrack() {
    tracks_.emplace_back();
    return static_cast<int>(tracks_.size()) - 1;
}

bool Timeline::addClip(int track, std::shared_ptr<const AudioClip> clip, double startSeconds) {
    // Tested before rounding: -0.000001 s would round to frame 0 and pass the frame check.
    if (startSeconds < 0) {
        Log::error("Timeline::addClip: negative start " + std::to_string(startSeconds));
        return false;
    }
    return addClipAtFrame(track, std::move(clip), Frames::fromSeconds(startSeconds));
}

bool Timeline::addClipAtFrame(int track, std::shared_ptr<const AudioClip> clip, Frames start) {
    if (track < 0 || track >= trackCount()) {
        Log::error("Timeline::addClip: no track " + std::to_string(track));
        return false;
    }
    if (!clip) {
        Log::error("Timeline::addClip: no clip");
        return false;
    }
    if (start < Frames(0)) {
        Log::error("Timeline::addClip: negative start frame " + std::to_string(start.count()));
        return false;
    }
    tracks_[track].push_back({std::move(clip), start});
    return true;
}

size_t Timeline::clipCount() const {
    size_t n = 0;
    for (const auto& t : tracks_) n += t.size();
    return n;
}

void Timeline::setFixedDuration(Frames length) {
    mode_ = DurationMode::Fixed;
    fixed_ = std::max(length, Frames(0));
}

Frames Timeline::duration() const {
    if (mode_ == DurationMode::Fixed) return fixed_;
    // Clips may overlap, so lengths are not summed.
    Frames end;
    for (const auto& t : tracks_)
        for (const auto& c : t) end = std::max(end, c.end());
    return end;
}

}  // namespace vz::platform
