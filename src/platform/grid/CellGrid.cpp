/*
 * Stores tile numbers in one row-major array and converts between cells and world positions
 * through the node's position and scale. Cell (0, 0) has its corner at the node's position. A cell
 * that contains() rejects reads as 0 and is not written, and fills and rectangle queries are
 * clamped to the grid.
 */
#include "platform/grid/CellGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Node.h"

namespace vz::platform {

void CellGrid::setSize(Vec3i size) {
    const int cols = std::max(0, size.x), rows = std::max(0, size.y);
    std::vector<int16_t> next(static_cast<size_t>(cols) * rows, 0);
    // The index depends on the column count, so tiles are copied cell by cell: growing from 4 to 6
    // columns moves cell (1, 2) from index 9 to 13. Cells new to the grid stay 0.
    for (int y = 0; y < std::min(rows, rows_); ++y)
        for (int x = 0; x < std::min(cols, cols_); ++x) next[y * cols + x] = tiles_[y * cols_ + x];
    tiles_ = std::move(next);
    cols_ = cols;
    rows_ = rows;
}

Vec2 CellGrid::worldCellSize() const {
    const Vec3 s = node().worldScale();
    return {cellSize.x * s.x, cellSize.y * s.y};
}

Vec3 CellGrid::cellToWorld(Vec3i cell) const {
    const Vec3 o = node().worldPosition();
    const Vec2 cs = worldCellSize();
    return {o.x + cell.x * cs.x, o.y + cell.y * cs.y, o.z};
}

Vec3 CellGrid::getCellCenterWorld(Vec3i cell) const {
    const Vec3 o = node().worldPosition();
    const Vec2 cs = worldCellSize();
    return {o.x + (cell.x + 0.5f) * cs.x, o.y + (cell.y + 0.5f) * cs.y, o.z};
}

Vec3i CellGrid::worldToCell(Vec3 p) const {
    const Vec3 o = node().worldPosition();
    const Vec2 cs = worldCellSize();
    if (cs.x == 0 || cs.y == 0) return {};
    // floor, not a plain cast: half a cell left of the origin is cell -1, where truncation would
    // give 0.
    return {static_cast<int>(std::floor((p.x - o.x) / cs.x)),
            static_cast<int>(std::floor((p.y - o.y) / cs.y)), 0};
}

void CellGrid::setTile(Vec3i cell, int tile) {
    if (contains(cell)) tiles_[cell.y * cols_ + cell.x] = static_cast<int16_t>(tile);
}

int CellGrid::getTile(Vec3i cell) const { return contains(cell) ? tiles_[cell.y * cols_ + cell.x] : 0; }

void CellGrid::boxFill(int tile, Vec3i from, Vec3i to) {
    // The corners may come in either order: x from 12 to 8 in a grid of 10 columns fills columns 8
    // and 9.
    const int x0 = std::max(0, std::min(from.x, to.x)), x1 = std::min(cols_ - 1, std::max(from.x, to.x));
    const int y0 = std::max(0, std::min(from.y, to.y)), y1 = std::min(rows_ - 1, std::max(from.y, to.y));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) tiles_[y * cols_ + x] = static_cast<int16_t>(tile);
}

bool CellGrid::cellsInRect(const Rect& world, Vec3i& first, Vec3i& last) const {
    if (cols_ == 0 || rows_ == 0) return false;
    const Vec3i a = worldToCell({world.xMin(), world.yMin(), 0});
    const Vec3i b = worldToCell({world.xMax(), world.yMax(), 0});
    first = {std::max(0, a.x), std::max(0, a.y), 0};
    last = {std::min(cols_ - 1, b.x), std::min(rows_ - 1, b.y), 0};
    // Both ends are inclusive. When the clamped range is empty, as for a last.x of -3 against a
    // first.x of 0, the result is false.
    return first.x <= last.x && first.y <= last.y;
}

}  // namespace vz::platform
