#pragma once
// The light a tile gives while the song plays through it: a white veil over the bar (under its
// labels) while the play position lies on the bar, brighter at each beat and fading until the
// next. Drawn on the bar's node after the bar; a resting tile of a paused grid shows nothing.
#include "platform/render/Drawable.h"
#include "platform/render/Renderer.h"

namespace orlenti::Vesmira::comp::TrackList {

class AudioPatternTilePresenter05f;
class TileBar;

class TilePlayGlow : public vz::platform::Drawable {
public:
    static constexpr int BEATS_PER_BAR = 4;
    // The veil's opacity while lit, between beats and at a beat's start.
    static constexpr float BASE_ALPHA = 0.20f;
    static constexpr float PULSE_ALPHA = 0.24f;

    TileBar* bar = nullptr;                        // the bar lit
    AudioPatternTilePresenter05f* tile = nullptr;  // whose placement and state decide

    // The veil's opacity for a play position `x` (world) against a bar spanning [x0, x1), `beat`
    // the beats played so far (its fraction is how far into the current beat): 0 off the bar.
    static float alphaAt(float x, float x0, float x1, double beat);
    // The opacity for this frame from the grid's transport; 0 when paused or not placed.
    float currentAlpha() const;

    vz::platform::Rect worldBounds() const override;
    void draw(vz::platform::Renderer& r, const vz::platform::DrawContext& ctx) override;
};

}  // namespace orlenti::Vesmira::comp::TrackList
