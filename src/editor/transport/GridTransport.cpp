#include "editor/transport/GridTransport.h"

#include <algorithm>
#include <memory>
#include <string>

#include "appcore/AppSignals.h"
#include "appcore/BusyLocker.h"
#include "appcore/Constants.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/screen/TwoStateButtonMB.h"
#include "editor/transport/GridTimelineBuilder.h"
#include "editor/transport/PlayPauseButtonMB.h"
#include "persistence/CompositionPersistor.h"
#include "platform/audio/Director.h"
#include "platform/audio/Timeline.h"
#include "platform/core/Log.h"
#include "platform/input/Selectable.h"
#include "platform/scene/Node.h"
#include "platform/services/Engine.h"
#include "platform/ui/Button.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;
using vz::comp::TrackListEditorMB;

namespace {
// Holds the busy lock for a build; released also when the build's routine is stopped early.
struct BusyHold {
    BusyHold() { vz::BusyLocker::lockScreenBusy(); }
    ~BusyHold() { vz::BusyLocker::unlockScreenBusy(); }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;
};

// Counts a running build on the grid; the count drops also when the routine is stopped early.
struct BuildCount {
    int& n;
    explicit BuildCount(int& count) : n(count) { ++n; }
    ~BuildCount() { --n; }
    BuildCount(const BuildCount&) = delete;
    BuildCount& operator=(const BuildCount&) = delete;
};
// A build that does not finish (its routine stopped) leaves the grid marked as changed, so the
// next play builds again.
struct ChangeFlagGuard {
    TrackList& grid;
    bool finished = false;
    explicit ChangeFlagGuard(TrackList& g) : grid(g) {}
    ~ChangeFlagGuard() {
        if (auto* cp = finished ? nullptr : grid.persistor()) cp->trackListWasChanged(true);
    }
    ChangeFlagGuard(const ChangeFlagGuard&) = delete;
    ChangeFlagGuard& operator=(const ChangeFlagGuard&) = delete;
};
}  // namespace

// ---------------------------------------------------------------------------------- bindings

void GridTransport::enable() {
    // Nothing resumes when the app comes back.
    background_ = Signals::get<AppSentToBackground>().connect([this] {
        if (isPlaying()) Pause();
    });
    enabled_ = true;
    bindTransportHandlers();
}

void GridTransport::disable() {
    background_.reset();
    enabled_ = false;
    unbindTransportHandlers();
}

void GridTransport::bindTransportHandlers() {
    if (!enabled_) return;
    Director* director = myDirector;
    if (boundDirector_ != director) {
        directorHandlers_.clear();
        boundDirector_ = director;
        if (director) {
            directorHandlers_.push_back(
                director->connect(Director::Event::Stopped, [this](Director&) { MyDirectorOnStopped(); }));
            directorHandlers_.push_back(
                director->connect(Director::Event::Played, [this](Director&) { MyDirectorOnPlayed(); }));
            directorHandlers_.push_back(
                director->connect(Director::Event::Paused, [this](Director&) { MyDirectorOnPaused(); }));
        }
    }
    vz::comp::TwoStateButtonMB* loop = loopButton;
    if (boundLoopButton_ != loop) {
        boundLoopButton_ = loop;
        loopClick_.reset();
        if (loop && loop->selfButton)
            loopClick_ = loop->selfButton->onClick.connect([this] { toggleDirectorLoop(); });
    }
}

void GridTransport::unbindTransportHandlers() {
    directorHandlers_.clear();
    boundDirector_ = nullptr;
    boundLoopButton_ = nullptr;
    loopClick_.reset();
}

void GridTransport::followPlayback() {
    // While the view is dragged the marker is the user's: putting it back at the player's time
    // each frame would undo the drag's own movement of it near the start, where it runs ahead of
    // the view. The release seeks to where it was left.
    if (grid_.scene.tlDragCameraSelectable.isSelected()) return;
    grid_.playPosition.moveIndicatorToTimePosition();
    const bool cameraMoving = TrackListEditorMB::I && TrackListEditorMB::I->swipes().cameraIsMoving();
    if (cameraMoving) return;
    grid_.camera.moveCameraToIndicatorPosition();
    grid_.camera.fixCameraPosition();
    grid_.playPosition.recalculateTimeFromIndicatorPosition();
}

// ---------------------------------------------------------------------------------- transport

bool GridTransport::isPlaying() const { return myDirector && myDirector->isPlaying(); }

void GridTransport::PlayOrPause(bool forceRegeneration) {
    // The build plays in this frame: the player's events must already reach the button.
    bindTransportHandlers();
    grid_.playPosition.recalculateTimeFromIndicatorPosition();
    Director* director = myDirector;
    if (!director) {
        Log::error("TrackList: no timeline player");
        return;
    }
    auto* cp = grid_.persistor();
    if (!director->hasTimeline() || forceRegeneration || (cp && cp->trackListWasChanged())) {
        // One build at a time; a request during a build may come from a change to rows it has
        // already read, so another build follows it.
        if (isBuildingTimeline())
            rebuildRequested_ = true;
        else
            grid_.startRoutine(GenerateTimelineFromArrayAndPlay());
        return;
    }
    if (director->isPlaying()) {
        Pause();
    } else {
        const Frames at = playStart(grid_.playPosition.indicatorPlayerFrames());
        director->setTimeFrames(at);
        if (at != grid_.playPosition.indicatorPlayerFrames())
            grid_.playPosition.moveIndicatorToTimePosition();
        director->play();
    }
}

Frames GridTransport::playStart(Frames at) const {
    const Director* director = myDirector;
    if (!director || director->wrapMode() == Director::WrapMode::Loop || !director->hasTimeline()) return at;
    const Frames end = director->durationFrames();
    return end > Frames(0) && at >= end ? Frames(0) : at;
}

Routine GridTransport::GenerateTimelineFromArrayAndPlay() {
    const Frames t0 = grid_.playPosition.indicatorPlayerFrames();
    co_await regenarateTimelineRoutine(false);
    // A change while the rows were being read (a drop, a removal) is heard only after another build.
    while (rebuildRequested_ || changedDuringBuild_) co_await regenarateTimelineRoutine(false);
    if (Director* director = myDirector) {
        // A transport that played on during the build goes on from where it is now: the new
        // timeline takes over without a jump back.
        if (!director->isPlaying()) {
            const Frames at = playStart(t0);
            director->setTimeFrames(at);
            if (at != t0) grid_.playPosition.moveIndicatorToTimePosition();
        }
        director->play();
    }
    co_await NextFrame{};
}

// A full grid's build takes a fraction of a millisecond (bench timeline-build-total), so it runs
// in one go: the busy lock opens in the frame it closed, no busy screen shows and a Play after an
// edit sounds in the frame of the tap. It stays a routine under the lock for its callers.
Routine GridTransport::regenarateTimelineRoutine(bool prepareVoiceRecording) {
    BusyHold busy;
    BuildCount building(buildsRunning_);
    rebuildRequested_ = false;
    changedDuringBuild_ = false;
    // The change flag is taken down before the rows are read: a change after this point is
    // seen as a new one when the build ends.
    ChangeFlagGuard flag(grid_);
    if (auto* cp = grid_.persistor()) cp->trackListWasChanged(false);
    GridTimelineBuilder builder(grid_.playPosition.barLengthMs, prepareVoiceRecording);
    for (int r = 0; r <= grid_.trackMaxRow; ++r) {
        const int track = builder.addRowTrack();
        if (Director* director = myDirector) {
            if (static_cast<size_t>(r) < audioSources.size())
                director->setBinding(track, audioSources[r]);
            else
                Log::error("TrackList: no audio output for row " + std::to_string(r));
        }
        if (auto* cp = grid_.persistor()) builder.fillRow(*cp, r, track);
    }
    Director* director = myDirector;
    preRecordLoopState =
        loopButton ? loopButton->state : (director && director->wrapMode() == Director::WrapMode::Loop);
    std::shared_ptr<Timeline> timeline = builder.finish(grid_.trackMaxCol + 1);
    if (prepareVoiceRecording) {
        if (preRecordLoopState) setDirectorLoop(false);  // preRecordLoopState keeps the setting to return to
    } else {
        setDirectorLoop(preRecordLoopState);
    }
    if (director) director->setTimeline(timeline);
    flag.finished = true;
    if (auto* cp = grid_.persistor()) changedDuringBuild_ = cp->trackListWasChanged();
    commitReadyToReviewCounter(builder.count(), false);
    co_return;
}

void GridTransport::Pause() {
    if (grid_.voiceRow.isVoiceRecording && grid_.voiceRow.isVoiceRecording() &&
        grid_.voiceRow.stopVoiceRecording)
        grid_.voiceRow.stopVoiceRecording();
    Director* director = myDirector;
    if (!director) return;
    const bool wasPlaying = director->isPlaying();
    director->pause();
    // The last follow placed the marker a frame's worth before the paused position.
    if (wasPlaying) followPlayback();
}

void GridTransport::Stop() {
    Pause();
    grid_.scene.iTransform.setWorldPosition(grid_.playPosition.initialIndicatorPos);
    if (myDirector) myDirector->stop();
    grid_.playPosition.moveIndicatorToTimePosition();
    grid_.camera.moveCameraToIndicatorPosition();
    grid_.camera.fixCameraPosition();
}

void GridTransport::PlayX(float speed) {
    Director* director = myDirector;
    if (!director) return;
    director->rebuildGraph();
    director->setSpeed(speed);
    director->play();
}

void GridTransport::setDirectorLoop(bool state) {
    if (myDirector) myDirector->setWrapMode(state ? Director::WrapMode::Loop : Director::WrapMode::None);
    vz::comp::TwoStateButtonMB* loop = loopButton;
    if (!loop) return;
    if (state)
        loop->setOn();
    else
        loop->setOff();
}

void GridTransport::toggleDirectorLoop() {
    if (grid_.voiceRow.isVoiceRecording && grid_.voiceRow.isVoiceRecording()) return;
    Director* director = myDirector;
    if (!director) return;
    const bool on = director->wrapMode() == Director::WrapMode::None;
    setDirectorLoop(on);
    preRecordLoopState = on;
    if (director->isPlaying()) PlayOrPause(true);
}

void GridTransport::MyDirectorOnStopped() {
    // The event comes at the next poll: a play asked for after the stop (in the same frame) is
    // the user's last word and goes on; the stop's clean-up was done by the play's own start.
    if (myDirector && myDirector->isPlaying()) return;
    Pause();
    if (!grid_.playPosition.isIndicatorAtStartPos())
        seekToCol(grid_.playPosition.getIndicatorToRightSideCol());
    if (ppButton) ppButton->renderPlaySprite();
    setDirectorLoop(preRecordLoopState);
}

void GridTransport::MyDirectorOnPlayed() {
    if (ppButton) ppButton->renderPauseSprite();
}

void GridTransport::MyDirectorOnPaused() {
    if (ppButton) ppButton->renderPlaySprite();
    // A sound card may have finished one more block after the pause was asked for: an untouched
    // marker takes the final position.
    if (grid_.playPosition.isAtLastPlacement() && !myDirector->isPlaying())
        grid_.playPosition.moveIndicatorToTimePosition();
}

void GridTransport::seekToCol(int col) {
    if (myDirector) myDirector->setTimeFrames(grid_.playPosition.barFrames() * col);
    grid_.playPosition.moveIndicatorToTimePosition();
    grid_.camera.moveCameraToIndicatorPosition();
    grid_.camera.fixCameraPosition();
}

void GridTransport::seekToTheRightSideOfCurrentCol() {
    seekToCol(grid_.playPosition.getIndicatorToRightSideCol());
}

void GridTransport::fixCameraPositionAndSeek() {
    const Frames at = grid_.playPosition.indicatorPlayerFrames();
    grid_.camera.fixCameraPosition();
    if (isPlaying()) myDirector->setTimeFrames(at);
    Node& marker = grid_.scene.iTransform;
    const Vec3 start = grid_.playPosition.initialIndicatorPos;
    const float x = std::clamp(marker.worldPosition().x, start.x, std::max(start.x, grid_.camera.cameraTR.x));
    marker.setWorldPosition({x, start.y, start.z});
    grid_.playPosition.recalculateTimeFromIndicatorPosition();
}

// ---------------------------------------------------------------------------------- review counter

void GridTransport::commitReadyToReviewCounter(int patternsCount, bool forceOverwrite) {
    maxPatternsCountInCompositionAtThisPackVisit =
        forceOverwrite ? patternsCount
                       : std::max(maxPatternsCountInCompositionAtThisPackVisit, patternsCount);
}

bool GridTransport::userIsAbleToReview() const {
    return maxPatternsCountInCompositionAtThisPackVisit >=
           Constants::MIN_PATTERNS_COUNT_IN_COMPISITION_TO_ACCESS_REVIEW;
}

}  // namespace orlenti::Vesmira::comp::TrackList
