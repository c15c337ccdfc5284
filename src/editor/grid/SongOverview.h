#pragma once
// The whole song at a glance ("SongOverview"): the grid's 149 columns by 15 rows in one strip,
// each placed tile in its group's colour, a frame around the part of the grid in view and a line
// at the play position.
//
// A finger on the strip moves the view as a drag of the grid's view does, by the same path: it
// takes the view's own selection (so the playback's follow waits and the editor's release
// handler runs when it lifts), the view drag puts the view and the play position at the column
// under the finger while it stays down, and the release clamps them and seeks a playing
// transport there. A tap jumps; a drag scrubs.
//
// The strip's picture (its background and the tiles) is one image of its size in pixels, made
// again only when the tiles change (an edit, undo or redo, clearing, a pack opened, a take
// growing) or the strip's size does; each frame draws it, the frame and the line. Main thread
// only.
#include <cstdint>
#include <optional>
#include <vector>

#include "appcore/Constants.h"
#include "platform/core/Math.h"
#include "platform/render/Drawable.h"
#include "platform/render/Image.h"

namespace vz::platform {
class Finger;
}

namespace orlenti::Vesmira::comp::TrackList {

class TLDragCamera;
class TrackList;

class SongOverview : public vz::platform::Drawable {
public:
    static constexpr const char* NODE_NAME = "SongOverview";
    static constexpr int COLS = Constants::TRACK_COLS_COUNT;
    static constexpr int ROWS = Constants::TRACK_ROWS_COUNT;

    // The strip of `grid`, whose view `drag` moves.
    SongOverview(TrackList& grid, TLDragCamera& drag);

    // Looks (set by the scene).
    vz::platform::Color background{0.1f, 0.1f, 0.12f, 1};
    vz::platform::Color emptyRow{1, 1, 1, 0.04f};  // the rows' bands behind the tiles
    vz::platform::Color frameColor{1, 1, 1, 0.85f};
    vz::platform::Color lineColor{1, 0.8f, 0.2f, 1};
    float cornerRadius = 10;  // canvas units
    float padding = 8;        // canvas units between the node's edge and the columns

    // The part of the grid in view, in columns and rows (fractions; `to` is exclusive).
    struct View {
        float fromCol = 0, toCol = 0, fromRow = 0, toRow = 0;
    };
    View view() const;
    // The play position in columns from the grid's start (4.5: half-way through column 4).
    float playColumns() const;
    // The colour shown at a cell, none where no tile covers it.
    std::optional<vz::platform::Color> shownAt(int col, int row) const;
    // Tiles shown.
    int tileCount() const { return static_cast<int>(shown_.size()); }
    // The canvas rectangle the columns span (the node's less the padding).
    vz::platform::Rect columnsRect() const;
    // The grid column (fraction) under a screen point, clamped to the grid.
    float columnAt(vz::platform::Vec2 screenPx) const;
    // The screen point of column `col` (fraction) in row `row` (fraction) of the strip.
    vz::platform::Vec2 screenOf(float col, float row) const;
    // Times the tiles' picture was made (a bench and the tests watch it).
    int pictureBuilds() const { return builds_; }

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void draw(vz::platform::Renderer& r, const vz::platform::DrawContext& ctx) override;

private:
    struct Shown {
        int row = 0;
        float from = 0, to = 0;  // columns
        uint32_t rgba = 0;
        bool operator==(const Shown&) const = default;
    };
    void down(vz::platform::Finger& f);
    // The view and the play position to the column under the held finger.
    void follow(vz::platform::Vec2 screenPx);
    // Reads the grid's tiles into `scan_`; true when they differ from what is shown.
    bool scan();
    // The picture of w x h pixels: the background with corners of `radius`, the columns in `cols`
    // (pixels within it).
    void buildPicture(int w, int h, vz::platform::Rect cols, float radius);

    TrackList& grid_;
    TLDragCamera& drag_;
    std::vector<Shown> shown_, scan_;
    bool dirty_ = true;
    vz::platform::ImagePtr picture_;
    std::vector<uint8_t> base_;  // the picture without tiles, of baseW_ x baseH_ pixels
    int baseW_ = 0, baseH_ = 0;
    int builds_ = 0;
    int finger_ = -1;
    uint64_t serial_ = 0;
};

}  // namespace orlenti::Vesmira::comp::TrackList
