// pack.json as the server may send it: parsed, then checked against a manifest built from the
// same bytes' file names (so the cross-check runs on every parse that succeeds).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/content/ContentManifest.h"
#include "platform/content/PackContentDescriptor.h"
#include "platform/core/Log.h"

using namespace vz::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (Log::setEcho(false), true);
    (void)quiet;
    auto d = PackContentDescriptor::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!d) {
        if (d.failure().userMessage.empty()) __builtin_trap();  // a failure always says why
        return 0;
    }
    std::string files = R"({"path": "pack.json", "size": 1, "sha256": ")" + std::string(64, '0') + "\"}";
    for (const auto& g : d->groups) {
        if (g.audioClips.size() != g.sprites.size()) __builtin_trap();
        if (!g.audioClips.empty()) {
            files += R"(, {"path": ")" + g.audioClips.front() + R"(", "size": 1, "sha256": ")" +
                     std::string(64, '1') + "\"}";
        }
    }
    auto m = ContentManifest::parse(R"({"format": 1, "key": "k", "files": [)" + files + "]}");
    if (m) (void)d->mismatchWith(*m);
    return 0;
}
