#include "platform/content/ContentFailure.h"

#include <cerrno>

namespace vz::platform {

Failure::Kind storageKind(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? Failure::Kind::NoSpace
                                                                : Failure::Kind::Storage;
}

}  // namespace vz::platform
