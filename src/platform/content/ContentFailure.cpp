#include "platform/content/ContentFailure.h"

#include <cerrno>

#include "platform/net/HttpResponse.h"

namespace vz::platform {

Failure transferFailure(const HttpResponse& response, const std::string& what) {
    const std::string message =
        what + ": " + toString(response.outcome) + (response.error.empty() ? "" : ": " + response.error);
    switch (response.outcome) {
        case HttpOutcome::Cancelled:
            return Failure::cancel(message);
        case HttpOutcome::NetworkError:
            return Failure::of(Failure::Kind::Network, message);
        case HttpOutcome::Success:
        case HttpOutcome::HttpError:
        case HttpOutcome::SinkError:
            break;
    }
    return Failure::of(Failure::Kind::Server, message);
}

Failure::Kind storageKind(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? Failure::Kind::NoSpace
                                                                : Failure::Kind::Storage;
}

}  // namespace vz::platform
