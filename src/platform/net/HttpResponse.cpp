/*
 * Turns an HttpOutcome into a fixed phrase for messages, such as the warning HttpRequest logs when
 * a transfer fails.
 */
#include "platform/net/HttpResponse.h"

namespace vz::platform {

const char* toString(HttpOutcome outcome) {
    switch (outcome) {
        case HttpOutcome::Success:
            return "success";
        case HttpOutcome::NetworkError:
            return "network error";
        case HttpOutcome::HttpError:
            return "HTTP error";
        case HttpOutcome::Cancelled:
            return "cancelled";
        case HttpOutcome::SinkError:
            return "receiver error";
    }
    // Reached only by a value outside the enum.
    return "?";
}

}  // namespace vz::platform
