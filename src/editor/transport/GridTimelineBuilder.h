#pragma once
// Builds the playback timeline from the persistor's tile array, one grid row at a time so the
// caller can spread the work over frames: one audio track per row, one clip per tile at its
// start cell, starting at column x bar frames (whole frames: starts never drift along the grid)
// and playing the tile's loop once. In the voice-recording form the recordings of the voice row
// stay out and the timeline spans the whole grid. Main thread only.
#include <memory>

#include "platform/audio/Frames.h"

namespace vz::comp {
class CompositionPersistor;
}
namespace vz::platform {
class Timeline;
}

namespace orlenti::Vesmira::comp::TrackList {

class GridTimelineBuilder {
public:
    GridTimelineBuilder(int barLengthMs, bool prepareVoiceRecording);

    // One bar in frames at the engine rate.
    static vz::platform::Frames barFrames(int barLengthMs);

    // Appends the next row's track; returns its index (row r gets track r).
    int addRowTrack();
    // Adds a clip for every tile registered in `row` of the array (columns 0 to 148) to track
    // `track`. Tiles without a loop yet (a recording still loading) are skipped. Returns how many
    // clips were added.
    int fillRow(const vz::comp::CompositionPersistor& cp, int row, int track);
    // Sets the duration: the whole grid (`columns` bars) in the voice-recording form or when no
    // tile was found, else up to the end of the last clip. Returns the timeline.
    std::shared_ptr<vz::platform::Timeline> finish(int columns);

    bool foundTile() const { return count_ > 0; }
    int count() const { return count_; }
    const std::shared_ptr<vz::platform::Timeline>& timeline() const { return timeline_; }

private:
    vz::platform::Frames bar_;
    bool prepareVoiceRecording_;
    int count_ = 0;
    std::shared_ptr<vz::platform::Timeline> timeline_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
