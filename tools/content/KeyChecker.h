#pragma once
// Checks that the notes of a pack stay in its key ("F minor", "D dorian", ...), so that any loops
// of the pack played together share one scale. Drums and generated sources are not pitched and
// are not looked at.
#include <set>
#include <string>
#include <vector>

#include "content/PackRecipe.h"

namespace vz::tools {

class KeyChecker {
public:
    // Pitch classes (0 = C) of a key text; empty if the text is not a key it knows.
    static std::set<int> scale(const std::string& key);
    // One line per note outside the scale: "bells loop 2 (line 83): E5". An unknown key is one line.
    static std::vector<std::string> outOfKey(const PackRecipe& pack);
};

}  // namespace vz::tools
