#pragma once
// Draws the cells of the cell grid on the same node: only the cells the camera sees, each
// with the image of its tile kind (1: dashTile, 2: voiceDashTile of the grid).
#include <vector>

#include "platform/render/Drawable.h"

namespace vz::platform {
class CellGrid;
}

namespace orlenti::Vesmira::comp::TrackList {

class PatternTile05f;

class DashGridRenderer : public vz::platform::Drawable {
public:
    vz::platform::CellGrid* grid = nullptr;
    // Entry k is the image of tile kind k (entry 0, empty cells, is never drawn).
    std::vector<PatternTile05f*> tiles;
    // The grid's cell values: the dashed cell of the rows and that of the voice row.
    static constexpr int DASH_TILE = 1;
    static constexpr int VOICE_DASH_TILE = 2;

    // Cells drawn by the last draw (culling checks).
    int lastDrawnCells() const { return lastDrawn_; }

    vz::platform::Rect worldBounds() const override;
    void draw(vz::platform::Renderer& r, const vz::platform::DrawContext& ctx) override;

private:
    int lastDrawn_ = 0;
};

}  // namespace orlenti::Vesmira::comp::TrackList
