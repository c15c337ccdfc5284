#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace vz::platform {

void assertFailed(const char* condition, const char* sentence, const char* file, int line) {
    // Straight to stderr: the log may be the thing that is broken, and this may run on the audio
    // thread, where nothing else may be called.
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, sentence, condition);
    std::fflush(stderr);
    std::abort();
}

void checkFailed(const char* condition, const char* sentence, const char* file, int line) {
    // The path from the source tree's root, however the compiler was handed the file.
    std::string_view f(file);
    for (std::string_view root : {"/src/", "/tests/", "/tools/", "/bench/"})
        if (const auto at = f.rfind(root); at != std::string_view::npos) {
            f.remove_prefix(at + 1);
            break;
        }
    Log::error(std::string(f) + ":" + std::to_string(line) + ": " + sentence + " (" + condition + ")");
}

}  // namespace vz::platform
