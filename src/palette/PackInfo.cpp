#include "palette/PackInfo.h"

#include <numeric>

#include "packs/PackLoader.h"
#include "palette/CultureCompare.h"
#include "persistence/ContentUpdate.h"
#include "persistence/DBSingleton.h"
#include "platform/core/Log.h"

namespace vz::so {

using orlenti::Vesmira::Packs::AudioPatternSOPtr;
using platform::Log;

int PackInfo::patternsCount() {
    if (_patternsCount == 0)
        _patternsCount = std::accumulate(patternsCountInGroup.begin(), patternsCountInGroup.end(), 0);
    return _patternsCount;
}

AudioPatternSOPtr PackInfo::createPatternSO(const std::string& groupName, int numberInGroup,
                                            bool needID) const {
    if (!pack) {
        Log::error("createPatternSO: the content of " + packName + " is not loaded");
        return nullptr;
    }
    for (size_t i = 0; i < groupNames.size(); ++i) {
        if (groupNames[i] != groupName) continue;
        if (i >= pack->groups.size() || !pack->groups[i]) break;
        return pack->groups[i]->createPatternSO(numberInGroup, needID);
    }
    Log::error("createPatternSO: " + packName + " has no group " + groupName);
    return nullptr;
}

bool PackInfo::isAvailable() const {
    if (!availableViaUpdate) return true;
    // The update flag lives in the database; until it is open nothing is known yet.
    if (!DBSingleton::I || !DBSingleton::I->initialized) return false;
    return orm::ContentUpdate::isContentExist();
}

int PackInfo::CompareTo(const PackInfo& other) const {
    const bool mine = isAvailable(), theirs = other.isAvailable();
    if (mine && !theirs) return -1;
    if (theirs && !mine) return 1;
    return CultureCompare::compare(packName, other.packName);
}

platform::Routine PackInfo::preparePack(std::function<void()> onReady, std::function<void()> onFail) {
    return PackLoader::preparePack(*this, std::move(onReady), std::move(onFail));
}

platform::Routine PackInfo::loadPackFromCatalogue(std::string packNameToLoad) {
    return PackLoader::loadPackFromCatalogue(*this, std::move(packNameToLoad));
}

void PackInfo::unloadPack() { PackLoader::unloadPack(*this); }

std::string PackInfo::getPreviewClipMP3URL(const std::string& packName) {
    return PackLoader::getPreviewClipMP3URL(packName);
}

}  // namespace vz::so
