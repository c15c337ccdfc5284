#include "editor/grid/GridMix.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/grid/TrackList.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/DBSingleton.h"
#include "persistence/TrackMix.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

namespace orlenti::Vesmira::comp::TrackList {

using vz::platform::Log;

GridMix::Setting GridMix::setting(int row) const {
    if (row < 0 || row >= ROWS) return {};
    return rows_[static_cast<size_t>(row)];
}

float GridMix::gainOf(const std::array<Setting, ROWS>& rows, int row) {
    if (row < 0 || row >= ROWS) return 1.0f;
    const bool anySolo = std::any_of(rows.begin(), rows.end(), [](const Setting& s) { return s.solo; });
    const Setting& s = rows[static_cast<size_t>(row)];
    const bool sounds = anySolo ? s.solo : !s.mute;
    return sounds ? s.volume : 0.0f;
}

bool GridMix::allDefault() const {
    return std::all_of(rows_.begin(), rows_.end(), [](const Setting& s) { return s == Setting{}; });
}

std::string GridMix::stepText(int row, const Setting& before, const Setting& after) {
    const std::string track = "track " + std::to_string(row + 1);
    if (after.mute != before.mute) return (after.mute ? "Muted " : "Unmuted ") + track;
    if (after.solo != before.solo) return (after.solo ? "Soloed " : "Unsoloed ") + track;
    return "Volume of " + track + " at " + std::to_string(std::lround(after.volume * 100.0f)) + " %";
}

bool GridMix::set(int row, Setting s) {
    if (row < 0 || row >= ROWS) {
        Log::error("Track mix: there is no row " + std::to_string(row));
        return false;
    }
    s.volume = std::clamp(s.volume, 0.0f, kMaxVolume);
    const Setting before = rows_[static_cast<size_t>(row)];
    rows_[static_cast<size_t>(row)] = s;
    apply();
    bool stored = true;
    auto* cp = grid_.persistor();
    if (cp && cp->composition.ID != 0 && vz::DBSingleton::I) {
        auto record = [&](const Setting& m) {
            vz::orm::TrackMix r;
            r.compositionID = cp->composition.ID;
            r.rowNumber = row;
            r.volume = static_cast<double>(m.volume);
            r.mute = m.mute ? 1 : 0;
            r.solo = m.solo ? 1 : 0;
            return r;
        };
        // A volume drawn on is one step, not one per position of the slider.
        const bool volumeOnly = before.mute == s.mute && before.solo == s.solo;
        stored = cp->storeTrackMix(stepText(row, before, s), record(before), record(s), volumeOnly);
    }
    onChanged.dispatch(row);
    return stored;
}

void GridMix::takeStored(int row, Setting s) {
    if (row < 0 || row >= ROWS) return;
    s.volume = std::clamp(s.volume, 0.0f, kMaxVolume);
    rows_[static_cast<size_t>(row)] = s;
    apply();
    onChanged.dispatch(row);
}

void GridMix::sync() {
    auto* cp = grid_.persistor();
    const int id = cp ? cp->composition.ID : 0;
    if (id == compositionID_) return;
    compositionID_ = id;
    rows_.fill(Setting{});
    if (id != 0 && vz::DBSingleton::I && vz::DBSingleton::I->initialized) {
        if (auto stored = vz::orm::TrackMix::getAll(id)) {
            for (const auto& r : *stored) {
                if (r.rowNumber < 0 || r.rowNumber >= ROWS) continue;
                rows_[static_cast<size_t>(r.rowNumber)] = {
                    std::clamp(static_cast<float>(r.volume), 0.0f, kMaxVolume), r.mute != 0, r.solo != 0};
            }
        }
    }
    apply();
    for (int r = 0; r < ROWS; ++r) onChanged.dispatch(r);
}

void GridMix::apply() {
    for (int r = 0; r < ROWS; ++r)
        if (static_cast<size_t>(r) < grid_.transport.audioSources.size() &&
            grid_.transport.audioSources[static_cast<size_t>(r)])
            grid_.transport.audioSources[static_cast<size_t>(r)]->setGain(gain(r));
}

}  // namespace orlenti::Vesmira::comp::TrackList
