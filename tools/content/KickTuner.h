#pragma once
// Tunes a pack's kicks to its key: the pitch of a kick's body, measured once per kit voice, moved
// to the nearest root or fifth of the pack's key, so the kick's boom agrees with the bass line.
#include <functional>
#include <string>

#include "content/StereoBuffer.h"

namespace vz::tools {

class KickTuner {
public:
    // True for the voices tuned: kick, kick2, kick3, kick4.
    static bool isKick(const std::string& voice);
    // The pitch of the hit's body (40 to 300 ms after its start): its strongest frequency between
    // 30 and 200 Hz; 0 if there is none.
    static double pitchHz(const StereoBuffer& hit);
    // Semitones (-3.5..3.5) from `hz` to the nearest root or fifth of `key` ("F minor"); 0 for an
    // unknown key or no pitch.
    static double semitonesToKey(double hz, const std::string& key);
    // Semitones that bring the hit `render(tune)` makes to a root or fifth of `key`, worked out once
    // per `name` and key for the whole process. A kick's pitch falls as it sounds, so its measured
    // pitch does not follow the tuning exactly: the tuning is measured again and corrected.
    static double tuneFor(const std::string& name, const std::string& key,
                          const std::function<StereoBuffer(double tune)>& render);
};

}  // namespace vz::tools
