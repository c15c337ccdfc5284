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

Result<void> HttpResponse::result(const std::string& what) const {
    const std::string message = what + ": " + toString(outcome) + (error.empty() ? "" : ": " + error);
    switch (outcome) {
        case HttpOutcome::Success:
            return {};
        case HttpOutcome::Cancelled:
            return Failure::cancel(message);
        case HttpOutcome::NetworkError:
            return Failure::of(Failure::Kind::Network, message);
        case HttpOutcome::HttpError:
        case HttpOutcome::SinkError:
            break;
    }
    return Failure::of(Failure::Kind::Server, message);
}

}  // namespace vz::platform
