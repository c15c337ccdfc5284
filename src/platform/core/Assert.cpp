#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace vz::platform {

void assertFailed(const char* condition, const char* sentence, const char* file, int line) {
    // Straight to stderr: the log may be the thing that is broken, and this may run on the audio
    // thread, where nothing else may be called.
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, sentence, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace vz::platform
