#pragma once
// Localisation tables: assets/l10n/<language>.json, an object of term -> text.
#include <optional>
#include <string>

namespace vz::platform {

class Localization {
public:
    // Loads the table of `language` from `dir` (a missing or bad table leaves it empty, logged).
    static void load(const std::string& dir, const std::string& language);
    static const std::string& language();
    // The text of `term`, or none when the table has none.
    static std::optional<std::string> find(const std::string& term);
    // The text of `term`, or `term` itself when the table has none.
    static std::string textOr(const std::string& term);
    // Language of the user's environment ("en" when unknown).
    static std::string systemLanguage();
};

}  // namespace vz::platform
