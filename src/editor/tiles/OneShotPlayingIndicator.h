#pragma once
// The one-shot preview: plays one pattern's loop once, outside the timeline, when a palette
// pattern is tapped or a placed tile is asked to play, and animates three level bars on that
// cell or tile meanwhile. At most one preview plays: a new one stops the running one, and a
// second tap on the pattern being previewed stops it. Stops on StopAllPreviewPlaying and when
// the app goes to the background. Main thread only.
#include <functional>
#include <memory>

#include "editor/tiles/OneShotTilePlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace vz::platform {
class AudioSource;
}

namespace orlenti::Vesmira::comp::TrackList {

class AudioPatternTilePresenter05f;
class OneShotPreviewCell;

class OneShotPlayingIndicator : public vz::platform::Component, public OneShotTilePlayer {
public:
    // The bar animation's steps.
    struct PA {
        static constexpr float oneStepLength = 0.2f;
        static constexpr int stepsCount = 9;
        // Level of bar b at step j.
        static constexpr int h[3][9] = {
            {1, 2, 1, 4, 1, 2, 1, 4, 1},
            {1, 2, 5, 4, 5, 5, 1, 1, 4},
            {1, 2, 3, 4, 3, 2, 3, 4, 3},
        };
    };
    // Height of a palette cell's bar per level (canvas units), vertical scale of a tile's bar.
    static constexpr float CELL_LEVEL_HEIGHT = 6.4f;
    static constexpr float TILE_LEVEL_SCALE = 0.1f;

    // The output previews play on. Null when the component wakes: a source of the app's audio
    // engine is made for it.
    vz::platform::AudioSource* oneShotAS = nullptr;
    // Runs one clip length; its completion stops the preview. Empty when idle.
    vz::platform::Tween audioClipWaiter;
    // The running bar animation, or empty.
    vz::platform::Sequence animSequence;

    // A palette cell's pattern: plays it (or stops it), animates the cell, logs it.
    void Play(OneShotPreviewCell* patternTVCell);
    // A placed tile's pattern (the popup's play action; a tap on a tile whose preview runs).
    void Play(AudioPatternTilePresenter05f* presenter) override;
    // Plays the clip once from its start, or only stops when it is the clip already loaded.
    void Play(const std::shared_ptr<const vz::platform::AudioClip>& audioClip);
    void playAnimation(OneShotPreviewCell* patternTVCell);
    void playAnimation(AudioPatternTilePresenter05f* presenter);
    // Ends the timer and the animation as completed (hiding the bars), stops and unloads.
    void stop();

    // Cycles the bar animation runs for a clip of that length: round-half-even(len / 1.8) + 1.
    static int animationCycles(double clipLengthSeconds);
    bool isPlaying() const;

    void awake() override;
    void onEnable() override;
    void onDestroy() override;

private:
    // Tweens bar b (0..2) through table h, level x `unit`, written by `set` and read by `get`;
    // `show(true)` at once, `show(false)` when the animation completes.
    void startBars(double clipLengthSeconds, std::function<float(int)> get,
                   std::function<void(int, float)> set, float unit, std::function<void(bool)> show);
};

}  // namespace orlenti::Vesmira::comp::TrackList
