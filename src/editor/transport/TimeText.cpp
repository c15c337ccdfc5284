#include "editor/transport/TimeText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace orlenti::Vesmira::comp::TrackList {

namespace {
// Two digits at least, the sign in front of them.
std::string twoDigits(int64_t v) {
    std::string digits = std::to_string(std::llabs(v));
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return v < 0 ? "-" + digits : digits;
}
}  // namespace

std::string TimeText::format(double seconds) {
    // Beyond this the read-out is meaningless anyway; keeps the integer conversion defined.
    constexpr double kLimit = 1e12;
    if (!std::isfinite(seconds)) seconds = 0;
    if (seconds > kLimit) seconds = kLimit;
    if (seconds < -kLimit) seconds = -kLimit;
    const int64_t minutes = static_cast<int64_t>(std::trunc(seconds)) / 60;
    const int64_t secs = static_cast<int64_t>(std::trunc(seconds - 60.0 * static_cast<double>(minutes)));
    return twoDigits(minutes) + ":" + twoDigits(secs);
}

}  // namespace orlenti::Vesmira::comp::TrackList
