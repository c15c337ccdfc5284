#pragma once
// How the content layer's failures count (see Failure::Kind): the pack loader tells the user by
// that kind, the message says what failed for the log. A failed transfer counts as
// HttpResponse::result says.
#include "platform/core/Failure.h"

namespace vz::platform {

// A failed local write by its errno: a full disk (or a file-size limit) is NoSpace, else Storage.
Failure::Kind storageKind(int error);

}  // namespace vz::platform
