#pragma once
// How one HTTP transfer ended.
#include <cstdint>
#include <string>

#include "platform/core/Result.h"

namespace vz::platform {

enum class HttpOutcome {
    Success,       // a 2xx response, body fully received
    NetworkError,  // no usable response: refused, unreachable, DNS, TLS, timeout, cut mid-body
    HttpError,     // the server answered with a status outside 2xx
    Cancelled,     // the caller cancelled
    SinkError,     // the receiver refused the body (too large, disk write failed, consumer stopped)
};

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::NetworkError;
    long statusCode = 0;  // 0 when no response arrived
    int64_t bytesReceived = 0;
    std::string error;  // empty on success

    bool succeeded() const { return outcome == HttpOutcome::Success; }
    bool isNetworkError() const { return outcome == HttpOutcome::NetworkError; }
    bool isHttpError() const { return outcome == HttpOutcome::HttpError; }
    // Any answer from the server, even an error status: the server is reachable.
    bool gotResponse() const { return statusCode != 0; }
    // How the transfer of `what` (its address, usually) ended, as a Result: no answer is a
    // Network failure, an answer that is not the body asked for (an error status, a body the
    // receiver refused) a Server one, a stopped transfer a cancellation.
    Result<void> result(const std::string& what) const;
};

const char* toString(HttpOutcome outcome);

}  // namespace vz::platform
