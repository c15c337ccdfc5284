#pragma once
// Shows where dragged tiles would land: each frame, for every tile being dragged, the cells its
// loop would cover from the cell under it are outlined (over the tile) in the tile's group
// colour where the drop rule lets it rest, in red over red tint and stripes where it does not. A refused drop
// flashes red where the tile was let go of, while the tile itself goes back or away at once. It only looks at
// the grid: the rule and the drops stay the grid's. Main thread only.
#include <vector>

#include "platform/core/Math.h"
#include "platform/grid/Vec3i.h"
#include "platform/render/Drawable.h"
#include "platform/scene/Node.h"
#include "platform/signals/Signal.h"

namespace orlenti::Vesmira::comp::TrackList {

class AudioPatternTilePresenter05f;
class TrackList;

class DropHint : public vz::platform::Drawable {
public:
    // The grid it looks at (made before it, living as long as it).
    explicit DropHint(TrackList& grid) : grid_(grid) {}

    vz::platform::Color refusedColor = vz::platform::Color::rgba8(236, 56, 64);
    float fillAlpha = 0.22f;
    float outlineCanvasUnits = 9;  // thickness at the reference canvas (3 dp)
    float flashSeconds = 0.45f;

    // Where one dragged tile would land.
    struct Hint {
        vz::platform::NodeRef tile;
        vz::platform::Vec3i cell;
        int cells = 1;              // how many cells of the row its loop covers
        bool allowed = false;       // the drop rule holds there and the grid is seen under the finger
        vz::platform::Color color;  // of the outline: the tile's group colour, or refusedColor
    };
    // A refused drop, fading out.
    struct Flash {
        vz::platform::Rect bar;  // world rectangle of the tile as it was let go of
        vz::platform::Vec3i cell;
        int cells = 1;
        double startTime = 0;  // unscaled seconds
    };

    // Of the last frame (after the tiles moved).
    const std::vector<Hint>& hints() const { return hints_; }
    // The refused drops still flashing.
    const std::vector<Flash>& flashes() const { return flashes_; }
    // 1 when a flash begins, 0 once it is over.
    float flashStrength(const Flash& f) const;

    void lateUpdate() override;
    void onEnable() override;
    void onDisable() override;
    vz::platform::Rect worldBounds() const override;
    void draw(vz::platform::Renderer& r, const vz::platform::DrawContext& ctx) override;

private:
    void refused(AudioPatternTilePresenter05f* tile, vz::platform::Vec3i cell);
    vz::platform::Rect cellsRect(vz::platform::Vec3i cell, int cells) const;

    std::vector<Hint> hints_;
    std::vector<Flash> flashes_;
    TrackList& grid_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
