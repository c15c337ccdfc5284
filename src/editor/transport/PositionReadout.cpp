#include "editor/transport/PositionReadout.h"

#include <algorithm>
#include <cmath>

#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "palette/PatternsPackSO.h"
#include "platform/render/UIText.h"

namespace orlenti::Vesmira::comp::TrackList {

void PositionReadout::barAndBeat(double seconds, int barMs, int& bar, int& beat) {
    bar = 1;
    beat = 1;
    if (barMs <= 0 || !(seconds > 0)) return;
    // A hair over, so that a position on a boundary (a seek to a column) reads as that bar.
    const double bars = seconds * 1000.0 / barMs + 1e-6;
    const double whole = std::floor(bars);
    bar = static_cast<int>(whole) + 1;
    beat = std::min(BEATS_PER_BAR, static_cast<int>(std::floor((bars - whole) * BEATS_PER_BAR)) + 1);
}

std::string PositionReadout::positionText(double seconds, int barMs) {
    int bar = 1, beat = 1;
    barAndBeat(seconds, barMs, bar, beat);
    return "Bar " + std::to_string(bar) + " \u00b7 Beat " + std::to_string(beat);
}

std::string PositionReadout::tempoText(int bpm) { return bpm > 0 ? std::to_string(bpm) + " BPM" : ""; }

void PositionReadout::update() {
    const TrackList* grid = TrackList::I;
    if (!grid) return;
    int bar = 1, beat = 1;
    barAndBeat(grid->playPosition.indicatorTimePos, grid->playPosition.barLengthMs, bar, beat);
    const auto* editor = vz::comp::TrackListEditorMB::I;
    const auto* pack = editor ? editor->packChoice().currentPack() : nullptr;
    const int bpm = pack ? pack->tempo : 0;
    if (shown_ && bar == bar_ && beat == beat_ && bpm == bpm_) return;
    shown_ = true;
    bar_ = bar;
    beat_ = beat;
    bpm_ = bpm;
    if (position) position->text = "Bar " + std::to_string(bar) + " \u00b7 Beat " + std::to_string(beat);
    if (tempo) tempo->text = tempoText(bpm);
}

}  // namespace orlenti::Vesmira::comp::TrackList
