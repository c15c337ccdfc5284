#include "platform/content/PackContentDescriptor.h"

#include <cmath>

#include "platform/content/ContentJson.h"
#include "platform/content/ContentManifest.h"
#include "platform/content/ContentPaths.h"

namespace vz::platform {
namespace {

bool readColor(const ContentJson::Json& group, std::array<float, 4>& color, std::string& error,
               const std::string& where) {
    // A group without a colour is accepted and keeps what the caller passed in, four ones by
    // default.
    auto it = group.find("color");
    if (it == group.end()) return true;
    if (!it->is_array() || it->size() != 4) {
        error = where + ".color: not an array of 4 numbers";
        return false;
    }
    for (size_t i = 0; i < 4; ++i) {
        const auto& v = (*it)[i];
        // NAN stands in for a value of the wrong type, so the one test below refuses both a
        // non-number and a number that is not finite.
        const double d = v.is_number() ? v.get<double>() : NAN;
        if (!std::isfinite(d)) {
            error = where + ".color[" + std::to_string(i) + "]: not a finite number";
            return false;
        }
        color[i] = static_cast<float>(d);
    }
    return true;
}

bool checkPaths(const std::vector<std::string>& paths, const std::string& what, std::string& error) {
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!ContentPaths::isSafeRelative(paths[i])) {
            error = what + "[" + std::to_string(i) + "]: unsafe path";
            return false;
        }
    }
    return true;
}

}  // namespace

Result<PackContentDescriptor> PackContentDescriptor::parse(std::string_view text) {
    std::string error;
    auto doc = ContentJson::parseDocument(text, 1, error);
    if (!doc) return Failure::of(error);
    PackContentDescriptor d;
    std::vector<const ContentJson::Json*> groups;
    if (!ContentJson::getString(*doc, "assetName", true, d.assetName, error) ||
        !ContentJson::getInt32(*doc, "tempo", false, d.tempo, error) ||
        !ContentJson::getInt32(*doc, "barLength", false, d.barLength, error) ||
        !ContentJson::getInt32(*doc, "barSamples", true, d.barSamples, error) ||
        !ContentJson::getStringList(*doc, "tutorialMarks", false, d.tutorialMarks, error) ||
        !ContentJson::getObjectList(*doc, "groups", groups, error)) {
        return Failure::of(error);
    }
    for (std::string& m : d.tutorialMarks) m = ContentJson::shown(std::move(m));
    if (d.assetName.empty()) {
        error = "assetName: empty";
        return Failure::of(error);
    }
    if (d.barLength <= 0 || d.barSamples <= 0) {
        error = d.barLength <= 0 ? "barLength: not above 0" : "barSamples: not above 0";
        return Failure::of(error);
    }
    d.groups.reserve(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string where = "groups[" + std::to_string(i) + "]";
        const ContentJson::Json& g = *groups[i];
        Group group;
        if (!ContentJson::getString(g, "assetName", true, group.assetName, error, where) ||
            !ContentJson::getString(g, "groupName", false, group.groupName, error, where) ||
            !ContentJson::getString(g, "mark", false, group.mark, error, where) ||
            !readColor(g, group.color, error, where) ||
            !ContentJson::getStringList(g, "audioClips", true, group.audioClips, error, where) ||
            !ContentJson::getStringList(g, "sprites", true, group.sprites, error, where) ||
            !checkPaths(group.audioClips, where + ".audioClips", error) ||
            !checkPaths(group.sprites, where + ".sprites", error)) {
            return Failure::of(error);
        }
        group.groupName = ContentJson::shown(std::move(group.groupName));
        group.mark = ContentJson::shown(std::move(group.mark));
        if (group.assetName.empty()) {
            error = where + ".assetName: empty";
            return Failure::of(error);
        }
        if (group.audioClips.size() != group.sprites.size()) {
            error = where + ": " + std::to_string(group.audioClips.size()) + " audioClips but " +
                    std::to_string(group.sprites.size()) + " sprites";
            return Failure::of(error);
        }
        d.groups.push_back(std::move(group));
    }
    return d;
}

std::string PackContentDescriptor::mismatchWith(const ContentManifest& manifest) const {
    if (assetName != manifest.key()) {
        return "assetName \"" + assetName + "\" is not the manifest's key \"" + manifest.key() + "\"";
    }
    for (const Group& g : groups) {
        // The loader later dereferences manifest.find for these same paths, which holds only
        // because this check came first.
        for (const auto* list : {&g.audioClips, &g.sprites}) {
            for (const std::string& path : *list) {
                if (!manifest.find(path))
                    return "group " + g.assetName + " names " + path + ", which the manifest does not list";
            }
        }
    }
    return {};
}

}  // namespace vz::platform
