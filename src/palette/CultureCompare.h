#pragma once
// The device's culture-aware string order (catalogue rows and pack cards): the collation of the
// user's locale; in the "C"/"POSIX" locale, which collates byte by byte, a case-insensitive
// order instead, so that "ambient" and "Rock" still sort as a person expects.
#include <locale>
#include <string_view>

namespace vz::so {

class CultureCompare {
public:
    // Negative, zero or positive, as a comes before, with or after b in the user's locale.
    static int compare(std::string_view a, std::string_view b);
    // The same under `locale` (tests, a locale chosen by the caller).
    static int compare(std::string_view a, std::string_view b, const std::locale& locale);
    // The user's locale (from the environment, read once); "C" when the environment names none
    // that exists.
    static const std::locale& userLocale();
    // Whether `locale` collates byte by byte ("C", "POSIX", "C.UTF-8").
    static bool isByteOrder(const std::locale& locale);
};

}  // namespace vz::so
