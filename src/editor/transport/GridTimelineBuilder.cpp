/*
 * Turns grid rows into audio tracks of one timeline. For each row the caller adds a track and then
 * fills it; finish comes last, because the duration it sets depends on the clips added so far.
 */
#include "editor/transport/GridTimelineBuilder.h"

#include <cmath>

#include "appcore/Constants.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "persistence/CompositionPersistor.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/Timeline.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

GridTimelineBuilder::GridTimelineBuilder(int barLengthMs, bool prepareVoiceRecording)
    : bar_(barFrames(barLengthMs)),
      prepareVoiceRecording_(prepareVoiceRecording),
      timeline_(std::make_shared<Timeline>()) {}

Frames GridTimelineBuilder::barFrames(int barLengthMs) {
    // Rounded to the nearest whole frame: at 48000 Hz, 2000 ms would give 96000 frames.
    return Frames(std::llround(static_cast<double>(barLengthMs) * AudioFormat::kSampleRate / 1000.0));
}

int GridTimelineBuilder::addRowTrack() { return timeline_->addTrack(); }

int GridTimelineBuilder::fillRow(const vz::comp::CompositionPersistor& cp, int row, int track) {
    int added = 0;
    for (int i = 0; i <= Constants::TRACK_MAX_COL; ++i) {
        // The cast gives null for an empty cell as well as for any other kind of presenter.
        auto* tile = dynamic_cast<AudioPatternTilePresenter05f*>(cp.getPresenterAtGridXY(i, row));
        if (!tile) continue;
        if (prepareVoiceRecording_ && tile->isVoice() && tile->gridPos().y == Constants::TRACK_MAX_ROW)
            continue;
        const Packs::AudioPatternSOPtr& pattern = tile->audioPattern();
        if (!pattern || !pattern->audioClip) continue;
        // Only clips the timeline accepts are counted.
        if (timeline_->addClipAtFrame(track, pattern->audioClip, bar_ * i)) ++added;
    }
    count_ += added;
    return added;
}

std::shared_ptr<Timeline> GridTimelineBuilder::finish(int columns) {
    // foundTile() goes by clips added, so a grid whose tiles all lack a loop also gets the fixed
    // length.
    if (prepareVoiceRecording_ || !foundTile())
        timeline_->setFixedDuration(bar_ * columns);
    else
        timeline_->setDurationByClips();
    return timeline_;
}

}  // namespace orlenti::Vesmira::comp::TrackList
