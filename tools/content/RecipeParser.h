#pragma once
// Reads a pack recipe (the text format described in content/README.md) and checks the rules every
// pack must meet. Errors name the file and line; nothing throws.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "content/PackRecipe.h"

namespace vz::tools {

class RecipeParser {
public:
    struct Result {
        bool ok = false;
        PackRecipe pack;
        std::string error;
    };

    static Result parseFile(const std::filesystem::path& file);
    static Result parseText(std::string_view text, const std::string& sourceName);

    // "C4" = 60, "F#2" = 42, "Bb1" = 34; none for anything else.
    static std::optional<int> noteNumber(std::string_view name);
};

}  // namespace vz::tools
