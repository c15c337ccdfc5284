#pragma once
// The pattern popup of a placed tile (play, copy, remove) and the clear-all confirmation. The
// popup "PatternPopup" is shown over the tile that was tapped and forgotten when it hides.
// Main thread only.
#include "platform/signals/Signal.h"

namespace vz::platform {
class Finger;
class UIPopup;
}  // namespace vz::platform

namespace orlenti::Vesmira::comp::TrackList {

class AudioPatternTilePresenter05f;
class PatternPopup;
class TrackList;

class TilePopup {
public:
    explicit TilePopup(TrackList& grid) : grid_(grid) {}

    // The open popup's PatternPopup part, or null.
    PatternPopup* patternPopup = nullptr;
    vz::platform::UIPopup* uiPatternPopup() const { return _uiPatternPopup; }
    // Also sets patternPopup to the popup's PatternPopup part (null with it).
    void setUiPatternPopup(vz::platform::UIPopup* popup);

    // Not while playing, and one popup at a time.
    void showPatternPopup(vz::platform::Finger& finger, AudioPatternTilePresenter05f* presenter);
    void playPattern();
    void duplicatePattern();
    void removePattern();
    void PatternPopupHideCallback();
    // Pauses and asks whether to clear the whole composition.
    void confirmClearTrackList();
    void startClearAllButtonRenderCheck();

    // The popup's copy action made this floating copy (its drawing marks it until it is moved).
    vz::platform::Signal<AudioPatternTilePresenter05f*> onPatternDuplicated;

private:
    TrackList& grid_;
    vz::platform::UIPopup* _uiPatternPopup = nullptr;
};

}  // namespace orlenti::Vesmira::comp::TrackList
