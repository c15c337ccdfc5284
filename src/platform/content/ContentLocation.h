#pragma once
// Where a catalogue key's content lives: the manifest location relative to the server's remote/.
#include <string>

namespace vz::platform {

struct ContentLocation {
    std::string primaryKey;  // the catalogue key (a pack's packName)
    std::string internalId;  // e.g. "packs/lofi_dreams/manifest.json"

    bool operator==(const ContentLocation&) const = default;
};

}  // namespace vz::platform
