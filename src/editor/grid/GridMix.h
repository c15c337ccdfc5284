#pragma once
// The per-row mix of the open composition: each of the 15 rows has a volume (0 to 150 %), mute
// and solo, stored per composition and row (vz::orm::TrackMix). The gain a row plays at follows
// from all rows together: while any row is soloed only soloed rows sound (a solo beats a mute),
// otherwise muted rows are silent; a sounding row plays at its volume. The gains go to the rows'
// audio outputs (the mixer ramps to them) and are read by the export for its offline mix.
//
// `set` is the one way a row's settings change: it applies and stores them, one undoable step of
// the composition's edit journal, and tells `onChanged`; undo and redo hand stored settings back
// through `takeStored`. Main thread only.
#include <array>
#include <string>

#include "appcore/Constants.h"
#include "platform/signals/Signal.h"

namespace orlenti::Vesmira::comp::TrackList {

class TrackList;

class GridMix {
public:
    static constexpr int ROWS = Constants::TRACK_ROWS_COUNT;
    static constexpr float kMaxVolume = 1.5f;

    struct Setting {
        float volume = 1.0f;
        bool mute = false;
        bool solo = false;
        bool operator==(const Setting&) const = default;
    };

    explicit GridMix(TrackList& grid) : grid_(grid) {}

    // The row's settings (the defaults for a row out of range).
    Setting setting(int row) const;
    // Changes a row's settings (volume clamped to 0..kMaxVolume): applied to the row's output at
    // once, stored for the open composition. False, logged, for a row out of range or when the
    // database refused the write (the setting then holds until the composition is opened again).
    bool set(int row, Setting s);
    // Takes on settings already stored (undo, redo): applied and told, not written.
    void takeStored(int row, Setting s);
    // How a step names a change of row `row` from `before` to `after` ("Muted track 3").
    static std::string stepText(int row, const Setting& before, const Setting& after);
    // The gain row `row` plays at now.
    float gain(int row) const { return gainOf(rows_, row); }
    // The gain of `row` under `rows`: the solo and mute rules with the volume.
    static float gainOf(const std::array<Setting, ROWS>& rows, int row);
    // Whether every row is at the defaults (the mix is then the plain sum).
    bool allDefault() const;

    // Follows the open composition: when another one has opened its settings are read (rows
    // without a stored record at the defaults), then every row's gain goes to its output.
    // Called each frame by the grid; cheap while the composition stays.
    void sync();
    // The composition whose settings are held (0: none, all defaults).
    int compositionID() const { return compositionID_; }

    // Told the row after each change by `set`.
    vz::platform::Signal<int> onChanged;

private:
    void apply();

    TrackList& grid_;
    std::array<Setting, ROWS> rows_{};
    int compositionID_ = 0;
};

}  // namespace orlenti::Vesmira::comp::TrackList
