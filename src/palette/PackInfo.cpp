/*
 * Answers what the catalogue asks of a pack (availability, order, preview address), makes patterns
 * from its loaded content, and forwards loading and unloading to a preparer. That preparer is one
 * plain pointer shared by every descriptor, so whoever installs it must keep it alive while it is
 * installed and set it before packs are prepared.
 */
#include "palette/PackInfo.h"

#include "appcore/Constants.h"
#include "palette/CultureCompare.h"
#include "palette/PackPreparer.h"
#include "persistence/ContentUpdate.h"
#include "persistence/DBSingleton.h"
#include "platform/core/Log.h"

namespace vz::so {

using orlenti::Vesmira::Packs::AudioPatternSOPtr;
using platform::Log;

namespace {
PackPreparer* g_preparer = nullptr;

// The parameters are taken by value because a coroutine keeps its own copies in its frame;
// references could dangle once the caller has returned.
platform::Routine withoutPreparer(std::string packName, std::function<void()> onFail) {
    Log::error("pack " + packName + ": no pack loader is installed");
    if (onFail) onFail();
    co_return;
}
}  // namespace

void PackInfo::setPreparer(PackPreparer* preparer) { g_preparer = preparer; }

AudioPatternSOPtr PackInfo::createPatternSO(const std::string& groupName, int numberInGroup,
                                            bool needID) const {
    if (!pack) {
        Log::error("createPatternSO: the content of " + packName + " is not loaded");
        return nullptr;
    }
    for (size_t i = 0; i < groupNames.size(); ++i) {
        // The match is by position: groupNames[i] names pack->groups[i], so both lists must keep
        // the same order. A name beyond the loaded groups, or one whose group is null, ends in the
        // error below.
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
    // Availability depends on database state, so an order computed before the database opened may
    // no longer hold afterwards.
    const bool mine = isAvailable(), theirs = other.isAvailable();
    if (mine && !theirs) return -1;
    if (theirs && !mine) return 1;
    // Reached only when both packs have the same availability: an available "Zed" has already been
    // placed before an unavailable "Alpha".
    return CultureCompare::compare(packName, other.packName);
}

platform::Routine PackInfo::preparePack(std::function<void()> onReady, std::function<void()> onFail) {
    if (!g_preparer) return withoutPreparer(packName, std::move(onFail));
    return g_preparer->preparePack(*this, std::move(onReady), std::move(onFail));
}

platform::Routine PackInfo::loadPackFromCatalogue(std::string packNameToLoad) {
    if (!g_preparer) return withoutPreparer(std::move(packNameToLoad), {});
    return g_preparer->loadPackFromCatalogue(*this, std::move(packNameToLoad));
}

void PackInfo::unloadPack() {
    if (g_preparer)
        g_preparer->unloadPack(*this);
    else if (pack)
        Log::error("pack " + packName + ": no pack loader is installed to release its content");
}

std::string PackInfo::getPreviewClipMP3URL(const std::string& packName) {
    return orlenti::Vesmira::Constants::REMOTE_URL_PREFIX + packName + "_preview.mp3";
}

}  // namespace vz::so
