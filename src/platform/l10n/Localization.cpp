/*
 * Keeps one process-wide table of terms, which load() replaces and the lookups read. The table has
 * no lock, so load() must not overlap a lookup on another thread.
 */
#include "platform/l10n/Localization.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace vz::platform {
namespace {
std::map<std::string, std::string> g_table;
std::string g_language = "en";
}  // namespace

void Localization::load(const std::string& dir, const std::string& language) {
    g_table.clear();
    // Set before the file is opened, so language() reports the requested language even when its
    // table fails to load.
    g_language = language;
    const std::string path = Paths::join(dir, language + ".json");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::warning("no localisation table " + path);
        return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, a syntax error comes back as a discarded value.
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::error("localisation table " + path + " is not a JSON object");
        return;
    }
    for (auto& [k, v] : j.items())
        if (v.is_string()) g_table[k] = v.get<std::string>();
}

const std::string& Localization::language() { return g_language; }

std::optional<std::string> Localization::find(const std::string& term) {
    auto it = g_table.find(term);
    if (it == g_table.end()) return std::nullopt;
    return it->second;
}

std::string Localization::textOr(const std::string& term) { return find(term).value_or(term); }

std::string Localization::systemLanguage() {
    const char* env = std::getenv("LANG");
    std::string lang = env ? env : "";
    // "de_AT.UTF-8" becomes "de". The cut comes before the test below, so "C.UTF-8" is seen as "C"
    // and gives "en".
    lang = lang.substr(0, lang.find_first_of("._@"));
    if (lang.size() < 2 || lang == "C" || lang == "POSIX") return "en";
    return lang.substr(0, 2);
}

}  // namespace vz::platform
