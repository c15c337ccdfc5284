#pragma once
// True peak after BS.1770: the highest value of the signal between its samples, found by 4×
// oversampling (a 48-tap windowed-sinc interpolator, 12 taps a phase). A decoder or the app's
// resampler rebuilds the wave between samples, and that wave is what clips.
#include <cstddef>

#include "content/StereoBuffer.h"

namespace vz::tools {

class TruePeak {
public:
    // Linear. A loop is read circularly (it repeats, so its end meets its start); a one-off
    // mix has silence around it.
    static float of(const StereoBuffer& audio, bool periodic);
    static float of(const float* interleaved, size_t frames, bool periodic);
    // Only the samples of frames [from, to) and the points next to them;
    // the interpolator reads up to 6 frames either side, which must be in the buffer (or
    // silence, outside it). At least `atLeast`: a peak known so far spares the scan of anything
    // quieter.
    static float ofRange(const float* interleaved, size_t frames, size_t from, size_t to, float atLeast = 0);
    static constexpr size_t REACH = 6;  // frames the interpolator reads on either side
    // The most a point between samples can rise over the largest of the samples it is made of:
    // the interpolator's summed tap magnitudes (a little over 1.7).
    static float maxOvershoot();

private:
    static float scan(const float* x, size_t frames, size_t from, size_t to, bool periodic, float atLeast);
};

}  // namespace vz::tools
