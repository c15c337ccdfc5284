#include "platform/net/TransferDeadline.h"

namespace vz::platform {

double TransferDeadline::secondsFor(const HttpOptions& options, int64_t expectedBytes) {
    if (options.totalTimeoutSec > 0) return options.totalTimeoutSec;
    if (expectedBytes < 0 || options.minBytesPerSec <= 0) return options.unknownSizeTimeoutSec;
    // Twice the time the slowest acceptable link needs, and a window or two to get going.
    return options.connectTimeoutSec + 2.0 * options.rateWindowSec +
           2.0 * static_cast<double>(expectedBytes) / static_cast<double>(options.minBytesPerSec);
}

}  // namespace vz::platform
