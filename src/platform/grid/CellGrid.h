#pragma once
// A rectangular grid of equal cells in the world plane of its node (a tile map): cell (0, 0)
// has its lower-left corner at the node's world position, x grows to the right, y upwards.
// Each cell holds a tile kind (0: none) that a draw component turns into an image. Any world
// point maps to the cell that contains it; cell centres exist for cells outside the size too.
// Main thread only.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/grid/Vec3i.h"
#include "platform/scene/Component.h"

namespace vz::platform {

class CellGrid : public Component {
public:
    // Cell size in the node's local units (world units times the node's world scale).
    Vec2 cellSize{1, 1};

    // Number of cells; z is kept for the tile map's shape (always 1 here). Keeps tiles that
    // still fit.
    void setSize(Vec3i size);
    Vec3i size() const { return {cols_, rows_, 1}; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }
    bool contains(Vec3i cell) const { return cell.x >= 0 && cell.y >= 0 && cell.x < cols_ && cell.y < rows_; }

    // World size of one cell.
    Vec2 worldCellSize() const;
    // World point of the cell's lower-left corner / centre, at the grid's depth.
    Vec3 cellToWorld(Vec3i cell) const;
    Vec3 getCellCenterWorld(Vec3i cell) const;
    // The cell containing a world point (depth ignored).
    Vec3i worldToCell(Vec3 p) const;

    void setTile(Vec3i cell, int tile);
    int getTile(Vec3i cell) const;
    // Sets every cell from `from` to `to` (both included) that lies in the grid.
    void boxFill(int tile, Vec3i from, Vec3i to);

    // Cells overlapping a world rectangle, clamped to the grid; false when none.
    bool cellsInRect(const Rect& world, Vec3i& first, Vec3i& last) const;

private:
    int cols_ = 0, rows_ = 0;
    std::vector<int16_t> tiles_;
};

}  // namespace vz::platform
