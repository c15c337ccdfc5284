#pragma once
// A pack descriptor: what the catalogue shows and what the database needs before any of the
// pack's audio is loaded, plus the run-time hold on the pack's loaded content. Descriptors live
// for the whole run (the catalogue owns them), so routines and signals may keep pointers to them.
// Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "palette/AudioPatternSO.h"
#include "palette/PatternsPackSO.h"
#include "persistence/PackPatternRows.h"
#include "platform/content/ContentLocation.h"
#include "platform/content/RemoteContentCatalogue.h"
#include "platform/loop/Routine.h"
#include "platform/render/Image.h"

namespace vz::so {

class PackPreparer;

// packName, groupNames, patternsCountInGroup and patternsCount() come from PackPatternRows.
class PackInfo : public PackPatternRows {
public:
    // Authored.
    std::string assetName;  // the descriptor's own asset name (analytics); may differ from packName
    bool isNew = false;
    bool isHit = false;
    std::string title;
    std::string genre;
    bool hasTutorial = false;
    bool availableViaUpdate = false;
    std::string availableSince;
    // Shown on the card when the catalogue has them (older ones do not): 0 or empty when unknown.
    int tempo = 0;
    std::string key;
    std::int64_t downloadBytes = 0;
    platform::ImagePtr coverSprite;

    // Run-time. Whether every file of the pack is in the content cache; unknown until the cache
    // was looked at, or a download size was asked for.
    std::optional<bool> downloaded;
    // The loaded content, or null until loaded and again once unloaded.
    orlenti::Vesmira::Packs::PatternsPackSOPtr pack;
    // Catalogue locations of packName, kept after the first lookup that found any.
    std::optional<std::vector<platform::ContentLocation>> myLocations;
    // The content load, held until unloadPack so the catalogue keeps the content.
    platform::RemoteContentCatalogue::LoadHandle ppHandle;

    // A new pattern of the group with asset name `groupName` (see PatternsGroupSO). Needs the
    // content loaded; null and an error line when it is not, or the group or number is unknown.
    orlenti::Vesmira::Packs::AudioPatternSOPtr createPatternSO(const std::string& groupName,
                                                               int numberInGroup, bool needID) const;

    // Whether the pack can be opened: not held back for a content update, or that update is
    // known for this app version. Coming soon while the database is not ready yet.
    bool isAvailable() const;
    // Catalogue order: available packs first, then by packName in the user's locale.
    int CompareTo(const PackInfo& other) const;
    bool operator<(const PackInfo& other) const { return CompareTo(other) < 0; }

    // The routines below run through the installed preparer (pack loading); without one they
    // end at once with an error line (preparePack calls onFail).
    static void setPreparer(PackPreparer* preparer);

    // Enters the pack's Pattern rows, then makes its content ready (held, or loaded from the
    // catalogue, downloading what is missing with the download dialog). Ends by calling at most
    // one callback: onReady with `pack` set, or onFail after the "NoInternetDialog" popup; an
    // empty packName ends with neither. Start it on the scheduler and let it run.
    platform::Routine preparePack(std::function<void()> onReady, std::function<void()> onFail);
    // Looks up, downloads if needed and loads the content of `packNameToLoad`; on success `pack`
    // is set, on failure it stays null. Run by preparePack.
    platform::Routine loadPackFromCatalogue(std::string packNameToLoad);
    // Drops the held content and releases its load; nothing when no content is held.
    void unloadPack();
    // The content server address of the pack's MP3 preview.
    static std::string getPreviewClipMP3URL(const std::string& packName);
};

}  // namespace vz::so
