#pragma once
// One change of a stored composition as the edit journal keeps it: a cell that an edit added or
// removed, or a row's mix settings that an edit changed. Undoing an edit applies its changes the
// other way round, last first.
namespace vz::orm {

struct CellChange {
    static constexpr int ADDED = 1;
    static constexpr int REMOVED = -1;
    // A row's mix settings (vz::orm::TrackMix codes): colNumber holds the settings set,
    // patternID -1 - the settings replaced, negative so that no pattern is ever taken as named.
    static constexpr int MIX_SET = 2;

    int kind = ADDED;
    int rowNumber = 0;  // grid row, 0..14
    int colNumber = 0;  // grid column, 0..148
    int patternID = 0;

    static CellChange mix(int row, int beforeCode, int afterCode) {
        return {MIX_SET, row, afterCode, -1 - beforeCode};
    }
    bool isMix() const { return kind == MIX_SET; }
    int mixAfter() const { return colNumber; }
    int mixBefore() const { return -1 - patternID; }

    // The same cell, added where this removes it and the other way round; for a mix change the
    // settings replaced set again.
    CellChange inverse() const {
        if (isMix()) return mix(rowNumber, mixAfter(), mixBefore());
        return {-kind, rowNumber, colNumber, patternID};
    }
    bool operator==(const CellChange&) const = default;
};

}  // namespace vz::orm
