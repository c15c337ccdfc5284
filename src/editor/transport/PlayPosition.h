#pragma once
// The play position of the grid: the marker's place in the world and the time it stands for,
// the grid's length in time from the open pack's bar length, and the column the position lies
// in. The marker's x runs from its start (the grid's left edge) over the grid's width, which
// spans the whole length in time. Main thread only.
#include <cstdint>

#include "appcore/Constants.h"
#include "platform/audio/Frames.h"
#include "platform/core/Math.h"
#include "platform/loop/Routine.h"

namespace orlenti::Vesmira::comp::TrackList {

class TrackList;

class PlayPosition {
public:
    explicit PlayPosition(TrackList& grid) : grid_(grid) {}

    // The open pack's bar length in milliseconds (setPackBarLength).
    int barLengthMs = 1600;
    float indicatorTimePos = 0;
    vz::platform::Vec3 initialIndicatorPos{};
    float initialIndicatotPosX = 0, initialIndicatotPosY = 0, initialIndicatotPosZ = 0;
    float onePercentX = 0;
    float totalTrackListLengthSeconds = Constants::TRACK_COLS_COUNT;
    float onePercentTimeSeconds = 1;

    // At start, once the grid's corners are known: the marker's origin is its start x at the
    // grid's top edge.
    void placeOrigin();

    void setPackBarLength(int barLengthMilliseconds);
    // Waits (a frame at a time) until the editor screen's pack content is there, then sets the
    // grid's length in time from its bar length.
    vz::platform::Routine initPackRelatedThingsRoutine();
    float getIndicatorTimeFromPos(float x) const;
    void recalculateTimeFromIndicatorPosition();
    void moveIndicatorToTimePosition();
    vz::platform::Frames barFrames() const;
    vz::platform::Frames indicatorPlayerFrames() const;
    int getIndicatorCol() const;
    int getIndicatorNearestCol() const;
    int getIndicatorToRightSideCol() const;
    bool isIndicatorAtStartPos() const;

    vz::platform::Vec3 getIndicatorClampedPosition(vz::platform::Vec3 p) const;
    void fixIndicatorPosition();
    bool isIndicatorInBounds() const;
    // The marker stands where the player put it last (an untouched marker after a pause).
    bool isAtLastPlacement() const;

private:
    // The play position as whole bars, the frames past the last boundary and the bar length.
    struct BarSplit {
        int64_t whole, rest, bar;
    };
    BarSplit splitAtBars() const;

    TrackList& grid_;
    // The grid's length in frames (1 s per column until a pack is known).
    vz::platform::Frames totalFrames_ = vz::platform::Frames::fromSeconds(Constants::TRACK_COLS_COUNT);
    // The marker's last placement from the player: its x and the exact frame it stood for.
    struct Placement {
        bool valid = false;
        float x = 0;
        vz::platform::Frames frames;
        float totalSeconds = 0;
    } placed_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
