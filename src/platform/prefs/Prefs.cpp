/*
 * Holds the preferences in one process-wide map that mirrors a JSON file. Each public call except
 * open() first goes through ensureOpen(), so the first use loads prefs.json from the data
 * directory unless open() has already picked a path. Setters and deletes change only the map;
 * nothing reaches the disk until save() writes the whole map out.
 */
#include "platform/prefs/Prefs.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace vz::platform {
namespace {
std::map<std::string, Prefs::Value> g_values;
std::string g_path;
bool g_opened = false;

void ensureOpen() {
    if (!g_opened) Prefs::open(Paths::join(Paths::dataDir(), "prefs.json"));
}
}  // namespace

void Prefs::open(const std::string& path) {
    // Set before reading, so a missing or corrupt file still counts as opened and is not loaded
    // again on the next call.
    g_opened = true;
    g_path = path;
    g_values.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, tested
    // below.
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::error("stored preferences in " + path + " are unreadable; starting with none");
        return;
    }
    // Each value is stored with its type so an int and a float of the same number stay apart.
    for (auto& [key, v] : j.items()) {
        // A malformed entry is skipped without giving up the others. It never enters the map, so
        // the next save() writes the file without it.
        if (!v.is_object() || !v.contains("t") || !v.contains("v")) continue;
        const std::string t = v["t"].is_string() ? v["t"].get<std::string>() : "";
        const auto& val = v["v"];
        // An "i" entry holding 3.5 is skipped, while an "f" entry holding 2 is accepted and
        // becomes 2.0f.
        if (t == "i" && val.is_number_integer())
            g_values[key] = val.get<int>();
        else if (t == "f" && val.is_number())
            g_values[key] = val.get<float>();
        else if (t == "s" && val.is_string())
            g_values[key] = val.get<std::string>();
    }
}

const std::string& Prefs::filePath() {
    ensureOpen();
    return g_path;
}

bool Prefs::hasKey(const std::string& key) {
    ensureOpen();
    return g_values.count(key) != 0;
}

void Prefs::deleteKey(const std::string& key) {
    ensureOpen();
    g_values.erase(key);
}

void Prefs::deleteAll() {
    ensureOpen();
    g_values.clear();
}

int Prefs::getInt(const std::string& key, int fallback) {
    ensureOpen();
    auto it = g_values.find(key);
    if (it == g_values.end()) return fallback;
    // No conversion between types: a key stored with setFloat() gives the fallback here, just as a
    // missing key does. The other getters work the same way.
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return fallback;
}

float Prefs::getFloat(const std::string& key, float fallback) {
    ensureOpen();
    auto it = g_values.find(key);
    if (it == g_values.end()) return fallback;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return fallback;
}

std::string Prefs::getString(const std::string& key, const std::string& fallback) {
    ensureOpen();
    auto it = g_values.find(key);
    if (it == g_values.end()) return fallback;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

void Prefs::setInt(const std::string& key, int value) {
    ensureOpen();
    // Replaces the stored type along with the value, so after this getFloat() on the same key
    // returns its fallback.
    g_values[key] = value;
}
void Prefs::setFloat(const std::string& key, float value) {
    ensureOpen();
    g_values[key] = value;
}
void Prefs::setString(const std::string& key, const std::string& value) {
    ensureOpen();
    g_values[key] = value;
}

bool Prefs::save() {
    ensureOpen();
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : g_values) {
        if (auto* i = std::get_if<int>(&v))
            j[k] = {{"t", "i"}, {"v", *i}};
        else if (auto* f = std::get_if<float>(&v))
            j[k] = {{"t", "f"}, {"v", *f}};
        else
            j[k] = {{"t", "s"}, {"v", std::get<std::string>(v)}};
    }
    const std::string text = j.dump(1);
    // Sits beside the real file, which keeps the rename within one directory.
    const std::string tmp = g_path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        Log::error("cannot write stored preferences to " + tmp);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Each call stands left of `&& ok` so that it runs even after an earlier failure; otherwise a
    // short write would leave the file open.
    ok = std::fflush(f) == 0 && ok;
    // The data is forced to disk before the rename, so the final name does not come to refer to
    // contents still waiting to be written.
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), g_path.c_str()) != 0) {
        Log::error("cannot save stored preferences to " + g_path);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// Refers to the live map, so later sets, deletes and open() show through it.
const std::map<std::string, Prefs::Value>& Prefs::all() {
    ensureOpen();
    return g_values;
}

}  // namespace vz::platform
