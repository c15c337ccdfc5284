#pragma once
// Limits of one HTTP transfer. TLS peer and host verification are always on and not optional.
#include <cstdint>
#include <string>

namespace vz::platform {

struct HttpOptions {
    // Time to establish the connection (TCP + TLS).
    double connectTimeoutSec = 10.0;
    // A transfer slower than minBytesPerSec for rateWindowSec on end is dropped: a dead link, a
    // stalled server, or one that drips a byte now and then so that it never ends. libcurl
    // averages the speed over its last few seconds.
    int64_t minBytesPerSec = 2048;
    double rateWindowSec = 30.0;
    // Whole transfer, 0 for one scaled to the size the caller expects (see TransferDeadline).
    double totalTimeoutSec = 0.0;
    // Whole transfer of a size nobody announced (a manifest, a catalogue): a server that sends
    // just fast enough never to be dropped for its rate still ends here. 0: no limit.
    double unknownSizeTimeoutSec = 60.0;
    // A text response is kept in memory, so it is capped.
    int64_t maxTextBytes = 16 * 1024 * 1024;
    // Redirects are followed only to the same scheme, host and port as the address asked for.
    int maxRedirects = 5;
    std::string userAgent = "Vesmira/" VZ_VERSION_NAME;
};

}  // namespace vz::platform
