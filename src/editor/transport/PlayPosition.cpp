#include "editor/transport/PlayPosition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/transport/GridTimelineBuilder.h"
#include "palette/PackInfo.h"
#include "platform/audio/Director.h"
#include "platform/grid/CellGrid.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;
using vz::comp::TrackListEditorMB;

namespace {
// The editor screen's current pack content, or null.
Packs::PatternsPackSO* currentPackContent() {
    vz::so::PackInfo* info =
        TrackListEditorMB::I ? TrackListEditorMB::I->packChoice().currentPackInfo() : nullptr;
    return info ? info->pack.get() : nullptr;
}
}  // namespace

void PlayPosition::placeOrigin() {
    const Vec3 bl = grid_.gridBL_pos, tr = grid_.gridTR_pos;
    Node& marker = grid_.scene.iTransform;
    const Vec3 p = marker.worldPosition();
    initialIndicatorPos = {p.x, tr.y, p.z};
    marker.setWorldPosition(initialIndicatorPos);
    initialIndicatotPosX = initialIndicatorPos.x;
    initialIndicatotPosY = initialIndicatorPos.y;
    initialIndicatotPosZ = initialIndicatorPos.z;
    onePercentX = (tr.x - bl.x) / 100;
    recalculateTimeFromIndicatorPosition();
}

void PlayPosition::setPackBarLength(int barLengthMilliseconds) {
    // Zero or a negative length falls back to 1600 ms. With 2000 ms and 30 columns the grid lasts
    // 60 s and one percent is 0.6 s. The frame total is a whole number of bars, so column
    // boundaries fall on exact multiples of barFrames().
    barLengthMs = barLengthMilliseconds > 0 ? barLengthMilliseconds : 1600;
    const int cols = grid_.dashGrid ? grid_.dashGrid->cols() : Constants::TRACK_COLS_COUNT;
    totalTrackListLengthSeconds = static_cast<float>(cols) * static_cast<float>(barLengthMs) / 1000.f;
    onePercentTimeSeconds = totalTrackListLengthSeconds / 100;
    totalFrames_ = barFrames() * cols;
    placed_.valid = false;  // the marker now stands for another time
}

Routine PlayPosition::initPackRelatedThingsRoutine() {
    for (;;) {
        // The pack is looked up again after the wait instead of being held across it, since it may
        // be gone or replaced a frame later. The length is therefore set one frame after the
        // content is first seen, at the earliest.
        const bool present = currentPackContent() != nullptr;
        co_await NextFrame{};
        if (!present) continue;
        if (Packs::PatternsPackSO* pack = currentPackContent()) {
            setPackBarLength(pack->barLength);
            co_return;
        }
    }
}

float PlayPosition::getIndicatorTimeFromPos(float x) const {
    const float w = grid_.gridTR_pos.x - grid_.gridBL_pos.x;
    return w > 0 ? totalTrackListLengthSeconds * (x - initialIndicatorPos.x) / w : 0;
}

void PlayPosition::recalculateTimeFromIndicatorPosition() {
    indicatorTimePos = getIndicatorTimeFromPos(grid_.scene.iTransform.worldPosition().x);
}

void PlayPosition::moveIndicatorToTimePosition() {
    Node& marker = grid_.scene.iTransform;
    const Frames at = grid_.transport.myDirector ? grid_.transport.myDirector->timeFrames() : Frames(0);
    const double time = at.seconds();
    const float x = initialIndicatorPos.x + onePercentX * static_cast<float>(time / onePercentTimeSeconds);
    marker.setWorldPosition({x, initialIndicatorPos.y, initialIndicatorPos.z});
    placed_ = {true, marker.worldPosition().x, at, totalTrackListLengthSeconds};
    recalculateTimeFromIndicatorPosition();
}

Frames PlayPosition::barFrames() const { return GridTimelineBuilder::barFrames(barLengthMs); }

Frames PlayPosition::indicatorPlayerFrames() const {
    const float x = grid_.scene.iTransform.worldPosition().x;
    // The marker's x is the player's time rounded to a float: resuming from that rounding would
    // repeat or skip a few samples, so an untouched marker gives back the exact frame.
    if (placed_.valid && placed_.x == x && placed_.totalSeconds == totalTrackListLengthSeconds)
        return placed_.frames;
    const double w = static_cast<double>(grid_.gridTR_pos.x) - grid_.gridBL_pos.x;
    if (w <= 0) return Frames(0);
    const double f =
        static_cast<double>(totalFrames_.count()) * (static_cast<double>(x) - initialIndicatorPos.x) / w;
    return Frames(std::max<int64_t>(0, std::llround(f)));
}

bool PlayPosition::isAtLastPlacement() const {
    return placed_.valid && placed_.x == grid_.scene.iTransform.worldPosition().x;
}

// Columns come from whole frames: a float time loses the 0.00001-bar tolerance late in the grid.
PlayPosition::BarSplit PlayPosition::splitAtBars() const {
    // At least 1, so the division below can't be by zero.
    const int64_t bar = std::max<int64_t>(1, barFrames().count());
    const int64_t f = std::max<int64_t>(0, indicatorPlayerFrames().count());
    return {f / bar, f % bar, bar};
}

int PlayPosition::getIndicatorCol() const { return static_cast<int>(splitAtBars().whole); }

int PlayPosition::getIndicatorNearestCol() const {
    const BarSplit s = splitAtBars();
    // Doubling the rest compares it with half a bar without fractions. With a bar of 100 frames, a
    // rest of 50 stays at column 2 after two whole bars but goes to 4 after three.
    const int64_t twice = 2 * s.rest;
    // Halves go to the even neighbour.
    const bool up = twice > s.bar || (twice == s.bar && s.whole % 2 != 0);
    return static_cast<int>(s.whole + (up ? 1 : 0));
}

int PlayPosition::getIndicatorToRightSideCol() const {
    const BarSplit s = splitAtBars();
    // Less than 0.00001 bars past a boundary counts as on it (t / b + 0.49999, rounded).
    const int64_t past = s.rest * 100000;
    // With a bar of 200000 frames, a rest of 1 stays on the boundary and a rest of 3 gives the
    // next column; a rest of 2 is the exact tie, which goes to the even column.
    const bool up = past > s.bar || (past == s.bar && s.whole % 2 != 0);
    return static_cast<int>(s.whole + (up ? 1 : 0));
}

bool PlayPosition::isIndicatorAtStartPos() const {
    const Vec3 p = grid_.scene.iTransform.worldPosition() - initialIndicatorPos;
    return std::fabs(p.x) < 0.00001f && std::fabs(p.y) < 0.00001f && std::fabs(p.z) < 0.00001f;
}

Vec3 PlayPosition::getIndicatorClampedPosition(Vec3 p) const {
    // std::clamp needs its low bound not above the high one, so the grid's corners must be in
    // order. Only x is limited.
    return {std::clamp(p.x, grid_.gridBL_pos.x, grid_.gridTR_pos.x), p.y, p.z};
}

void PlayPosition::fixIndicatorPosition() {
    Node& marker = grid_.scene.iTransform;
    marker.setWorldPosition(getIndicatorClampedPosition(marker.worldPosition()));
}

bool PlayPosition::isIndicatorInBounds() const {
    const float x = grid_.scene.iTransform.worldPosition().x;
    return x > initialIndicatorPos.x && x < grid_.gridTR_pos.x;
}

}  // namespace orlenti::Vesmira::comp::TrackList
