/*
 * Gathers the current state of the app into one JSON object and writes it to a file. Sections are
 * registered as callbacks under a key and called again for each dump, so they report the state at
 * that moment.
 */
#include "scenes/SessionDump.h"

#include <fstream>
#include <map>

#include "appcore/BusyLocker.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"
#include "platform/loop/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Engine.h"
#include "platform/ui/PopupManager.h"

namespace vz::scenes {

using namespace platform;

namespace {
// Built on first use, so a section can be added even during static initialization of another
// source file.
std::map<std::string, std::function<nlohmann::json()>>& sections() {
    static std::map<std::string, std::function<nlohmann::json()>> s;
    return s;
}
}  // namespace

void SessionDump::addSection(const std::string& key, std::function<nlohmann::json()> fn) {
    sections()[key] = std::move(fn);
}

nlohmann::json SessionDump::build() {
    nlohmann::json j;
    j["frame"] = Time::frameCount();
    j["views"] = PopupManager::visibleViews();
    j["popups"] = PopupManager::visiblePopups();
    j["busy"] = BusyLocker::lockOperations;
    nlohmann::json prefs = nlohmann::json::object();
    for (auto& [k, v] : Prefs::all()) {
        if (auto* i = std::get_if<int>(&v))
            prefs[k] = *i;
        else if (auto* f = std::get_if<float>(&v))
            prefs[k] = *f;
        else
            prefs[k] = std::get<std::string>(v);
    }
    j["prefs"] = prefs;
    j["audio"] = {{"rms", Engine::instance().audio().lastSecondRms()}};
    // Sections come after the keys above and replace any of the same name, "audio" for instance.
    // "log" is set last, so it can't be replaced and includes lines the sections log.
    for (auto& [k, fn] : sections()) j[k] = fn();
    j["log"] = Log::lines();
    return j;
}

bool SessionDump::write(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        Log::error("cannot write the dump to " + path);
        return false;
    }
    out << build().dump(2) << "\n";
    return static_cast<bool>(out);
}

}  // namespace vz::scenes
