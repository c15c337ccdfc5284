#include "palette/CultureCompare.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/core/Log.h"

namespace vz::so {

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// ASCII case folded first, bytes second, so that equal-but-for-case names still order the same
// way on every run.
int caseInsensitive(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

}  // namespace

const std::locale& CultureCompare::userLocale() {
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::exception&) {
            platform::Log::warning(
                "the locale of the environment is not installed; names sort case-insensitively");
            return std::locale::classic();
        }
    }();
    return locale;
}

bool CultureCompare::isByteOrder(const std::locale& locale) {
    std::string name = locale.name();
    // A locale mixed from several ones names each category; only collation matters here.
    const size_t at = name.find("LC_COLLATE=");
    if (at != std::string::npos) {
        const size_t from = at + 11;
        name = name.substr(from, name.find(';', from) - from);
    }
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

int CultureCompare::compare(std::string_view a, std::string_view b) { return compare(a, b, userLocale()); }

int CultureCompare::compare(std::string_view a, std::string_view b, const std::locale& locale) {
    if (isByteOrder(locale)) return caseInsensitive(a, b);
    const auto& collate = std::use_facet<std::collate<char>>(locale);
    const int r = collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
    // A collation may call different strings equal; keep the order total.
    return r != 0 ? sign(r) : sign(a.compare(b));
}

}  // namespace vz::so
