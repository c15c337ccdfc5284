#pragma once
// How the content layer's failures count (see Failure::Kind): the pack loader tells the user by
// that kind, the message says what failed for the log.
#include <string>

#include "platform/core/Failure.h"

namespace vz::platform {

struct HttpResponse;

// A failed transfer of `what`: no answer is Network, any answer that is not the content Server,
// a stopped one a cancellation.
Failure transferFailure(const HttpResponse& response, const std::string& what);
// A failed local write by its errno: a full disk (or a file-size limit) is NoSpace, else Storage.
Failure::Kind storageKind(int error);

}  // namespace vz::platform
