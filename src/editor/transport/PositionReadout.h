#pragma once
// Read-outs beside the time: the play position in bars and beats ("Bar 12 · Beat 3", four beats
// a bar, the first bar and beat 1), while playing and paused alike, and the open pack's tempo
// ("125 BPM"). Each frame, from the grid's indicatorTimePos and bar length; the texts are only
// written when they change. Main thread only.
#include <string>

#include "platform/scene/Component.h"

namespace vz::platform {
class UIText;
}

namespace orlenti::Vesmira::comp::TrackList {

class PositionReadout : public vz::platform::Component {
public:
    static constexpr int BEATS_PER_BAR = 4;

    vz::platform::UIText* position = nullptr;
    vz::platform::UIText* tempo = nullptr;

    // The bar (from 1) and beat (1..4) at `seconds` with bars of `barMs` milliseconds.
    static void barAndBeat(double seconds, int barMs, int& bar, int& beat);
    static std::string positionText(double seconds, int barMs);
    static std::string tempoText(int bpm);

    int bar() const { return bar_; }
    int beat() const { return beat_; }
    int bpm() const { return bpm_; }

    void update() override;

private:
    int bar_ = 1, beat_ = 1, bpm_ = 0;
    bool shown_ = false;
};

}  // namespace orlenti::Vesmira::comp::TrackList
