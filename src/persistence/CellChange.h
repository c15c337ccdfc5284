#pragma once
// One change of a stored composition as the edit journal keeps it: a cell that an edit added or
// removed. Undoing an edit applies its changes the other way round, last first.
namespace vz::orm {

struct CellChange {
    static constexpr int ADDED = 1;
    static constexpr int REMOVED = -1;

    int kind = ADDED;
    int rowNumber = 0;  // grid row, 0..14
    int colNumber = 0;  // grid column, 0..148
    int patternID = 0;

    // The same cell, added where this removes it and the other way round.
    CellChange inverse() const { return {-kind, rowNumber, colNumber, patternID}; }
    bool operator==(const CellChange&) const = default;
};

}  // namespace vz::orm
