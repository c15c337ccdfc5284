#pragma once
// How long one whole HTTP transfer may take, whatever carries it (libcurl here, the browser's
// fetch on the web): scaled to the size when it is known, a fixed cap when it is not, so that no
// transfer, however steadily it trickles in, can keep a wait going for good.
#include <cstdint>

#include "platform/net/HttpOptions.h"

namespace vz::platform {

class TransferDeadline {
public:
    // Seconds for a transfer of `expectedBytes` (-1: unknown) under `options`; 0 only when the
    // options ask for no limit at all.
    static double secondsFor(const HttpOptions& options, int64_t expectedBytes);
};

}  // namespace vz::platform
