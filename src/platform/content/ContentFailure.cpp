/*
 * Turns HTTP outcomes and errno values into the few failure kinds shown to the user, and gives
 * each kind a short name. The functions keep no state.
 */
#include "platform/content/ContentFailure.h"

#include <cerrno>

#include "platform/net/HttpResponse.h"

namespace vz::platform {

const char* toString(ContentFailure failure) {
    switch (failure) {
        case ContentFailure::None:
            return "none";
        case ContentFailure::Network:
            return "network";
        case ContentFailure::Server:
            return "server";
        case ContentFailure::NoSpace:
            return "no space";
        case ContentFailure::Storage:
            return "storage";
        case ContentFailure::Cancelled:
            return "cancelled";
    }
    // Reached only by a value outside the enumerators, such as a bad cast.
    return "?";
}

ContentFailure failureOf(const HttpResponse& response) {
    switch (response.outcome) {
        case HttpOutcome::Success:
            return ContentFailure::None;
        case HttpOutcome::NetworkError:
            return ContentFailure::Network;
        case HttpOutcome::Cancelled:
            return ContentFailure::Cancelled;
        case HttpOutcome::HttpError:
        case HttpOutcome::SinkError:
            // An error status and a transfer stopped by its sink both end up as Server; a caller
            // whose sink failed on a local write has to test for that first, as downloadOne()
            // does.
            break;
    }
    return ContentFailure::Server;
}

ContentFailure storageFailure(int error) {
    // An exceeded disk quota (EDQUOT) counts as no space too; other values, for example EACCES,
    // give Storage.
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? ContentFailure::NoSpace
                                                                : ContentFailure::Storage;
}

}  // namespace vz::platform
