#pragma once
// Limits of one HTTP transfer. TLS peer and host verification are always on and not optional.
#include <cstdint>
#include <string>

namespace vz::platform {

struct HttpOptions {
    // Time to establish the connection (TCP + TLS).
    double connectTimeoutSec = 10.0;
    // A transfer slower than 1 byte/s for this long is dropped (a dead link, a stalled server).
    // libcurl averages over a few seconds, so a stall after data shows up some seconds later.
    double stallTimeoutSec = 20.0;
    // Whole transfer, 0 for none (large downloads rely on the stall timeout instead).
    double totalTimeoutSec = 0.0;
    // A text response is kept in memory, so it is capped.
    int64_t maxTextBytes = 16 * 1024 * 1024;
    int maxRedirects = 5;
    std::string userAgent = "Vesmira/" VZ_VERSION_NAME;
};

}  // namespace vz::platform
