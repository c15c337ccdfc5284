#pragma once
// A tile: the picture of one placed pattern or voice recording on the grid, a bar one cell
// high whose width shows how many bars its loop lasts, with the pattern's number and mark.
// It turns touches into the grid's editing operations, switches between a resting and a
// dragging look, grows while a recording runs and loads a recording from its file.
// Made by AudioPatternTileTemplate; main thread only.
#include <string>

#include "palette/AudioPatternSO.h"
#include "persistence/PatternTile.h"
#include "platform/core/Math.h"
#include "platform/grid/Vec3i.h"
#include "platform/input/FingerRef.h"
#include "platform/loop/Routine.h"
#include "platform/signals/Signal.h"
#include "platform/tween/Tween.h"

namespace vz::platform {
class BoxCollider2D;
class DragFollow;
class Finger;
class Node;
class Selectable;
class SpriteRenderer;
}  // namespace vz::platform

namespace orlenti::Vesmira::comp::TrackList {

class TileBar;
class TileLabel;

class AudioPatternTilePresenter05f : public vz::comp::PatternTile {
public:
    // Parts (the template sets them).
    TileBar* tileImage = nullptr;
    vz::platform::BoxCollider2D* patternCollider = nullptr;
    TileLabel* patternNumberLabel = nullptr;  // on the bar's node
    TileLabel* patternNameLabel = nullptr;
    vz::platform::Node* playAnimIndicatorGO = nullptr;
    vz::platform::SpriteRenderer* indicator1 = nullptr;
    vz::platform::SpriteRenderer* indicator2 = nullptr;
    vz::platform::SpriteRenderer* indicator3 = nullptr;
    vz::platform::Selectable* tileSelectable = nullptr;
    vz::platform::DragFollow* dragTranslate = nullptr;

    vz::platform::FingerRef dragFinger;
    bool voiceFileAlreadyWasLoaded = false;

    const Packs::AudioPatternSOPtr& audioPattern() const { return audioPattern_; }
    // Runs refresh(0).
    void setAudioPattern(Packs::AudioPatternSOPtr pattern);
    vz::platform::Vec3i gridPos() const { return gridPos_; }
    void setGridPos(vz::platform::Vec3i pos) { gridPos_ = pos; }
    bool wasAlreadySuccesfullyDropped() const { return dropped_; }
    // A copy from the pattern popup that no finger has picked up yet: a touch on it moves it
    // (a plain drag, no hold), not the view.
    bool isLooseCopy() const { return !dropped_ && !dragFinger; }
    // Always renders the resting look.
    void setWasAlreadySuccesfullyDropped(bool value);

    // Seconds of the loop (0 without one).
    double loopLengthSeconds() const;
    // Redraws the tile; `customAudioClipLength` > 0 sizes it to that many seconds exactly.
    void refresh(float customAudioClipLength);
    // Width and height in world units (see refresh).
    vz::platform::Vec2 getSizeOnTrack(float customAudioClipLength) const;
    // World width of a loop of that many seconds.
    float getXScaleFactor(float audioClipLength) const;
    void renderStatic();
    void renderDraggable();
    void StartDragFromCode(vz::platform::Finger& finger);
    void calculatePlayIndicatorPosition();
    // Loads a voice recording's loop from its file in the data directory.
    vz::platform::Routine reloadAudioClip() override;

    void OnFingerTapHandler(vz::platform::Finger& finger);
    void OnFingerHeldDownHandler(vz::platform::Finger& finger);
    void OnSelectUpHandler(vz::platform::Finger& finger);
    void leanSelect(vz::platform::Finger& finger);

    // The press animation of the last tap, or none.
    const vz::platform::Tween& pressTween() const { return press_; }

    // What the persistor reads.
    int patternID() const override;
    std::string groupName() const override;
    std::string patternMark() const override;
    std::string numberInGroupText() const override;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    // Picks the loose copy up with `finger` once it moves farther than a tap may.
    vz::platform::Routine pickUpOnMove(vz::platform::FingerRef finger);
    void applyBarSize(vz::platform::Vec2 size);
    void setDrawLayer(const char* layer);

    Packs::AudioPatternSOPtr audioPattern_;
    vz::platform::Vec3i gridPos_{};
    bool dropped_ = false;
    float barWidth_ = 1;
    vz::platform::Tween press_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
