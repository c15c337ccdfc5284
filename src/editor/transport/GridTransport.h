#pragma once
// The grid's transport: play, pause, stop, loop and seek on the timeline player, the rebuilds of
// the timeline from the persistor's tile array (in one frame under the busy lock, only
// when playing for the first time, after a grid change, or when forced), the per-frame follow of
// the playback by the marker and the camera, and the counter of patterns played that opens the
// review. The player's events, the loop button's clicks and the app going to the background are
// bound while the grid is enabled, also when they are wired after that. Main thread only.
#include <vector>

#include "platform/audio/Frames.h"
#include "platform/loop/Routine.h"
#include "platform/signals/Connection.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class AudioSource;
class Director;
}  // namespace vz::platform
namespace vz::comp {
class PlayPauseButtonMB;
class TwoStateButtonMB;
}  // namespace vz::comp

namespace orlenti::Vesmira::comp::TrackList {

class TrackList;

class GridTransport {
public:
    explicit GridTransport(TrackList& grid) : grid_(grid) {}

    // Wired before the grid is first active.
    vz::platform::Director* myDirector = nullptr;
    std::vector<vz::platform::AudioSource*> audioSources;  // 15, entry r plays row r
    vz::comp::TwoStateButtonMB* loopButton = nullptr;      // shows whether looping is on
    vz::comp::PlayPauseButtonMB* ppButton = nullptr;       // play or pause image

    // The loop setting to return to after a recording or a stop.
    bool preRecordLoopState = false;
    int maxPatternsCountInCompositionAtThisPackVisit = 0;

    void enable();
    void disable();
    // (Re)binds the player's events and the loop button's click when they were wired or changed.
    void bindTransportHandlers();
    // Each frame while playing: the marker follows the player and the camera the marker, unless
    // the user drags the view or the editor screen moves the camera.
    void followPlayback();

    bool isPlaying() const;
    // regenarateTimelineRoutine is running (a new build request is then covered by it).
    bool isBuildingTimeline() const { return buildsRunning_ > 0; }
    // The one play/pause entry: builds first when nothing was built, when forced or after a grid
    // change (and then plays), else pauses a playing transport or plays from the play position.
    void PlayOrPause(bool forceRegeneration);
    void PlayOrPauseByButton() { PlayOrPause(false); }
    vz::platform::Routine GenerateTimelineFromArrayAndPlay();
    vz::platform::Routine regenarateTimelineRoutine(bool prepareVoiceRecording);
    void Pause();
    void Stop();
    void PlayX(float speed);
    void setDirectorLoop(bool state);
    void toggleDirectorLoop();
    void seekToCol(int col);
    void seekToTheRightSideOfCurrentCol();
    // After the view moved: the camera back within its limits, the marker within the grid, and a
    // playing transport seeks to the time the marker stood for.
    void fixCameraPositionAndSeek();
    void MyDirectorOnStopped();
    void MyDirectorOnPlayed();
    void MyDirectorOnPaused();

    void commitReadyToReviewCounter(int patternsCount, bool forceOverwrite);
    bool userIsAbleToReview() const;

private:
    void unbindTransportHandlers();
    // Where a play from the play position starts: `at`, or the start when `at` is at or past
    // the end of a timeline that does not loop (the song has been played to its end).
    vz::platform::Frames playStart(vz::platform::Frames at) const;

    TrackList& grid_;
    int buildsRunning_ = 0;
    bool rebuildRequested_ = false;    // a play request came during a build
    bool changedDuringBuild_ = false;  // the grid changed while the last build read it
    bool enabled_ = false;
    vz::platform::Director* boundDirector_ = nullptr;
    std::vector<vz::platform::Connection> directorHandlers_;
    vz::comp::TwoStateButtonMB* boundLoopButton_ = nullptr;
    vz::platform::Connection loopClick_, background_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
