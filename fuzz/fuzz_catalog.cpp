// catalog.json as the server may send it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/CatalogIndex.h"
#include "platform/content/ContentPaths.h"
#include "platform/core/Log.h"

using namespace vz::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (Log::setEcho(false), true);
    (void)quiet;
    std::vector<std::string> warnings;
    auto index = CatalogIndex::parse(std::string_view(reinterpret_cast<const char*>(data), size), &warnings);
    if (!index) {
        if (index.failure().userMessage.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& [key, locations] : index->entries()) {
        for (const auto& loc : locations) {
            if (!ContentPaths::isSafeRelative(loc)) __builtin_trap();
        }
        if (&index->locationsOf(key) != &locations) __builtin_trap();
    }
    return 0;
}
