#pragma once
// Tunes a pack's kicks to its key: the pitch of a kick's body, measured once per kit voice, moved
// to the nearest root or fifth of the pack's key, so the kick's boom agrees with the bass line.
#include <functional>
#include <string>
#include <vector>

#include "content/StereoBuffer.h"

namespace vz::tools {

class KickTuner {
public:
    // True for the voices tuned: kick, kick2, kick3, kick4.
    static bool isKick(const std::string& voice);
    // The pitch of the hit's body (40 to 300 ms after its start): its strongest frequency between
    // 30 and 200 Hz; 0 if there is none.
    static double pitchHz(const StereoBuffer& hit);
    // The same, over the kicks of a loop starting at `onsets` (frames): each body from 40 ms after
    // its hit up to 300 ms or the next kick, their power spectra summed, the strongest frequency
    // within half an octave of `nearHz` (the kick's own pitch; toms and basses lie further off).
    // What the loop as heard (its effects, the other voices, the codec) makes of its kicks. Bodies
    // cut shorter than 100 ms (rolls) show no pitch to within a semitone and count only when the
    // loop has no longer ones.
    static double pitchHz(const StereoBuffer& loop, const std::vector<size_t>& onsets, double nearHz);
    // Semitones (-3.5..3.5) from `hz` to the nearest root or fifth of `key` ("F minor"); 0 for an
    // unknown key or no pitch.
    static double semitonesToKey(double hz, const std::string& key);
    // Semitones that bring the hit `render(tune)` makes to a root or fifth of `key`, worked out once
    // per `name` and key for the whole process. A kick's pitch falls as it sounds, so its measured
    // pitch does not follow the tuning exactly: the tuning is measured again and corrected.
    // `hz` (when given) gets the tuned hit's pitch.
    static double tuneFor(const std::string& name, const std::string& key,
                          const std::function<StereoBuffer(double tune)>& render, double* hz = nullptr);
};

}  // namespace vz::tools
