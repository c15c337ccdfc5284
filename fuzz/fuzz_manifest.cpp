// manifest.json as the server may send it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/content/ContentManifest.h"
#include "platform/content/ContentPaths.h"
#include "platform/content/Sha256.h"
#include "platform/core/Log.h"

using namespace vz::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (Log::setEcho(false), true);
    (void)quiet;
    auto m = ContentManifest::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!m) {
        if (m.failure().userMessage.empty()) __builtin_trap();  // a failure always says why
        return 0;
    }
    // What the catalogue relies on for every accepted manifest.
    if (!m->find("pack.json")) __builtin_trap();
    for (const auto& f : m->files()) {
        if (!ContentPaths::isSafeRelative(f.path) || !Sha256::isHexDigest(f.sha256)) __builtin_trap();
        if (f.size < 0 || f.size > ContentManifest::kMaxFileSize) __builtin_trap();
        if (m->find(f.path) != &f) __builtin_trap();
        (void)ContentPaths::url("https://h/remote/",
                                ContentPaths::folderOf("packs/k/manifest.json") + f.path);
    }
    (void)m->totalSize();
    return 0;
}
