#pragma once
// The voice row (the top row of the grid): the tile of the recording that runs, made at the play
// position's column when a recording starts and stretched each frame to the play position, the
// recordings it runs over taken off, and the hooks to the voice recorder (set by the recorder's
// side). Main thread only.
#include <climits>
#include <functional>
#include <string>

#include "platform/grid/Vec3i.h"
#include "platform/loop/Routine.h"
#include "platform/render/Image.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

class AudioPatternTilePresenter05f;
class TrackList;

class VoiceRow {
public:
    explicit VoiceRow(TrackList& grid) : grid_(grid) {}

    // How the journal names a take with what it replaced.
    static constexpr const char* TAKE_STEP_TEXT = "Voice take";

    vz::platform::NodeRef currentVoiceRecordPresenterNode;
    int prevIndicatorCol = INT_MAX;
    int curIndicatorCol = 0;
    // Drawn in the row's first cell so that the row says what it is (a microphone); a plain mark
    // without an image. Made at the grid's start (voiceRowMark).
    vz::platform::ImagePtr voiceRowMarkImage;
    vz::platform::Node* voiceRowMark = nullptr;
    // The voice recorder's state and stop, as the grid's per-frame voice step needs them.
    std::function<bool()> isVoiceRecording;
    std::function<void()> stopVoiceRecording;

    // A recording runs (the recorder says so).
    bool recording() const { return isVoiceRecording && isVoiceRecording(); }
    // The per-frame step while recording: the tile follows the play position, and lifting the
    // primary touch ends the recording.
    void followRecording();

    AudioPatternTilePresenter05f* getPresenterIntersectedByCellAt(vz::platform::Vec3i pos) const;
    // The first column from which a take started at `col` removes a tile of the voice row (the
    // tile covering `col`, else the next tile to its right); -1 when it removes none.
    int firstReplacedCol(int col) const;
    void removeVoicePresenterAtColIfAny(int col);
    bool createCurrentVoiceRecordPresenterAtCol(int col, const std::string& fileName);
    AudioPatternTilePresenter05f* currentVoiceRecordPresenter() const;
    vz::platform::Routine reinitCurrentVoiceRecordPresenterRoutine();
    void cancelVoiceRecording();
    void refreshCurrentVoicePatternSizeToIndicatorPos();

private:
    vz::platform::Routine reloadTakeRoutine();

    TrackList& grid_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
