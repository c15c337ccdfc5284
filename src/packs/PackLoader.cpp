#include "packs/PackLoader.h"

#include "appcore/AppRoot.h"
#include "appcore/AppSignals.h"
#include "appcore/BusyLocker.h"
#include "appcore/Constants.h"
#include "appcore/UI.h"
#include "packs/AppContentCatalogue.h"
#include "packs/DownloadPackDialog.h"
#include "packs/PackFailedDialog.h"
#include "palette/PackInfo.h"
#include "palette/PackPreparer.h"
#include "persistence/DBSingleton.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"

namespace vz {

using orlenti::Vesmira::Constants;
using orlenti::Vesmira::Packs::PatternsPackSO;
using platform::Log;
using platform::NextFrame;
using platform::Routine;
using platform::WaitUntil;

namespace {

// The returned wait keeps a reference to the handle, so the handle must stay alive until the
// co_await ends; callers pass a local of their own coroutine or a field of the descriptor.
template <typename H>
WaitUntil untilDone(const H& handle) {
    return WaitUntil{[&handle] { return handle.isDone(); }};
}

// A wait on the network that the busy view's Cancel ends early.
template <typename H>
WaitUntil untilDoneOrCancelled(const H& handle) {
    return WaitUntil{[&handle] { return handle.isDone() || BusyLocker::networkCancelRequested(); }};
}

// The cards show a download size only while the pack is not downloaded.
void markDownloaded(so::PackInfo& info, bool downloaded) {
    if (info.downloaded == downloaded) return;
    info.downloaded = downloaded;
    platform::Signals::get<RefreshPackSelectorSignal>().dispatch();
}

}  // namespace

Routine PackLoader::preparePack(so::PackInfo& info, std::function<void()> onReady,
                                std::function<void()> onFail) {
    DBSingleton* db = DBSingleton::I;
    if (!db) {
        Log::error("preparePack " + info.packName + ": there is no database");
        if (onFail) onFail();
        co_return;
    }
    // A pack chosen during start-up waits for the schema; the rows need it.
    if (!db->initialized)
        co_await WaitUntil{
            [] { return !DBSingleton::I || DBSingleton::I->initialized || DBSingleton::I->failed; }};
    if (!DBSingleton::I) co_return;
    if (DBSingleton::I->failed) {
        // No database: a composition could not be kept, so the pack does not open.
        Log::error("preparePack " + info.packName + ": " + DBSingleton::I->failureText());
        if (auto* d = UI::getDialog<PackFailedDialog>())
            d->show("The sound pack cannot be opened.\n" + DBSingleton::I->failureText());
        if (onFail) onFail();
        co_return;
    }
    co_await DBSingleton::I->prepareDBForPackRoutine(info);
    if (!DBSingleton::I) co_return;
    if (DBSingleton::I->packPreparationFailed) {
        Log::error("preparePack " + info.packName + ": its loops could not be entered in the database");
        if (auto* d = UI::getDialog<PackFailedDialog>())
            d->show("The sound pack cannot be opened.\nIts loops could not be saved on this device.");
        if (onFail) onFail();
        co_return;
    }

    if (info.pack) {
        info.pack->notLoaded = false;
        if (onReady) onReady();
        co_return;
    }
    if (info.packName.empty()) co_return;

    co_await NextFrame{};
    std::optional<platform::Failure> why;
    if (!info.pack) co_await loadPackFromCatalogue(info, info.packName, &why);

    if (info.pack) {
        info.pack->notLoaded = false;
        if (onReady) onReady();
        co_return;
    }
    if (why && why->cancelled) {
        Log::info("pack " + info.packName + ": the download was cancelled");
    } else if (!why || why->kind == platform::Failure::Kind::Network) {
        // Retry opens the pack again, as a tap on its card would (descriptors live for the run).
        if (AppRoot::I)
            AppRoot::I->showNoInternetDialog(
                [p = &info] { platform::Signals::get<SelectPack>().dispatch(p); });
        else
            Log::error("preparePack " + info.packName + ": no app to show the no-connection dialog");
    } else if (auto* d = UI::getDialog<PackFailedDialog>()) {
        d->show(why->userMessage);
    }
    if (onFail) onFail();
}

Routine PackLoader::loadPackFromCatalogue(so::PackInfo& info, std::string packNameToLoad,
                                          std::optional<platform::Failure>* why) {
    using platform::Failure;
    std::optional<Failure> ignored;
    std::optional<Failure>& failure = why ? *why : ignored;
    failure.reset();
    auto toldOrNone = [](const Failure* content) -> std::optional<Failure> {
        if (!content) return std::nullopt;
        return toldFor(*content);
    };
    const auto noConnection = [&](const std::string& cause) {
        return Failure{messageFor(Failure::Kind::Network), "pack " + packNameToLoad + ": " + cause, false,
                       Failure::Kind::Network};
    };
    // Every step may wait on the server: one that takes long can be given up from the busy view.
    BusyLocker::NetworkWait networkWait;
    auto givenUp = [&](auto& handle) {
        if (!BusyLocker::networkCancelRequested()) return false;
        failure = Failure::cancel("the wait on the network was given up");
        handle.release();  // stops its transfer
        return true;
    };
    if (!info.myLocations || info.myLocations->empty()) {
        auto lookup = AppContentCatalogue::lookUpLocations(packNameToLoad);
        co_await untilDoneOrCancelled(lookup);
        if (givenUp(lookup)) co_return;
        info.myLocations = lookup.result();
        // A catalogue without the key reads as no connection, like a lookup that got no answer;
        // a catalogue that came back broken is the server's fault.
        failure = lookup.succeeded() ? noConnection("the content catalogue has no location for it")
                                     : toldOrNone(lookup.failure());
        lookup.release();
    }
    if (info.myLocations->empty()) {
        Log::error("pack " + packNameToLoad + ": the content catalogue has no location for it");
        if (!failure) failure = noConnection("the content catalogue has no location for it");
        co_return;
    }

    auto size = AppContentCatalogue::getDownloadSize(packNameToLoad);
    co_await untilDoneOrCancelled(size);
    if (givenUp(size)) co_return;
    // A download that failed shows up as a failed load below; its reason is the one to tell.
    failure = toldOrNone(size.failure());
    const bool own = packNameToLoad == info.packName;
    if (own && size.succeeded()) markDownloaded(info, size.result() == 0);
    if (size.result() > 0) {
        Log::info("pack " + packNameToLoad + ": downloading " + std::to_string(size.result()) + " bytes");
        auto download = AppContentCatalogue::downloadDependencies(packNameToLoad);
        // The dialog replaces the busy view while the download runs. Held by id: the scene may
        // go while we wait.
        DownloadPackDialog* dialog = UI::getDialog<DownloadPackDialog>();
        platform::NodeRef dialogNode(dialog ? &dialog->node() : nullptr);
        auto liveDialog = [&]() -> DownloadPackDialog* { return dialogNode ? dialog : nullptr; };
        if (dialog) {
            dialog->setCover(info.coverSprite);
            dialog->setDownloadSize(size.result());
            dialog->setProgress(0);
            dialog->showNow();
            UI::unlockViews();
        }
        bool cancelled = false;
        while (!download.isDone()) {
            if (auto* d = liveDialog()) {
                d->setProgress(download.percentComplete());
                cancelled = d->cancelRequested();
            }
            if (cancelled) break;
            co_await NextFrame{};
        }
        if (auto* d = liveDialog(); d && !cancelled) d->setProgress(download.percentComplete());
        if (!cancelled && !download.result())
            Log::warning("pack " + packNameToLoad + ": the download did not complete: " + download.cause());
        failure = cancelled ? Failure::cancel("the download was cancelled") : toldOrNone(download.failure());
        if (own && !cancelled && download.result()) markDownloaded(info, true);
        // Releasing a running download stops its transfer; files verified so far stay cached.
        download.release();
        if (dialog) {
            UI::lockViews();
            if (auto* d = liveDialog()) d->hideNow();
        }
        if (cancelled) {
            size.release();
            co_return;
        }
    }
    size.release();

    info.ppHandle = AppContentCatalogue::loadContent(info.myLocations->front());
    co_await untilDoneOrCancelled(info.ppHandle);
    if (givenUp(info.ppHandle)) co_return;
    if (!info.ppHandle.succeeded() || !info.ppHandle.result()) {
        Log::error("pack " + packNameToLoad + ": its content could not be loaded: " + info.ppHandle.cause());
        // "Not downloaded" after a failed download: the download's reason stands.
        const Failure* loading = info.ppHandle.failure();
        if (!failure || !loading || loading->kind != Failure::Kind::Network) failure = toldOrNone(loading);
        info.ppHandle.release();
        co_return;
    }
    const std::string wrong = mismatch(info, *info.ppHandle.result());
    if (!wrong.empty()) {
        Log::error("pack " + packNameToLoad + ": its content does not match its descriptor: " + wrong);
        failure = Failure::of(mismatchMessage(), "pack " + packNameToLoad + ": " + wrong);
        info.ppHandle.release();
        co_return;
    }
    failure.reset();
    if (own) markDownloaded(info, true);  // it loaded from the cache
    co_await NextFrame{};
    info.pack = PatternsPackSO::fromContent(*info.ppHandle.result());
}

// Does nothing without a pack. Otherwise it gives back the content handle, if still valid, and
// clears the pack, so the next preparePack loads the content again.
void PackLoader::unloadPack(so::PackInfo& info) {
    if (!info.pack) return;
    if (platform::RemoteContentCatalogue::isValid(info.ppHandle))
        platform::RemoteContentCatalogue::release(info.ppHandle);
    info.pack = nullptr;
}

std::string PackLoader::getPreviewClipMP3URL(const std::string& packName) {
    return so::PackInfo::getPreviewClipMP3URL(packName);
}

namespace {
// The routines of PackInfo, as this loader runs them.
class Preparer : public so::PackPreparer {
public:
    Routine preparePack(so::PackInfo& info, std::function<void()> onReady,
                        std::function<void()> onFail) override {
        return PackLoader::preparePack(info, std::move(onReady), std::move(onFail));
    }
    // This interface has no place for a failure reason, so it is dropped; a caller learns of a
    // failure only from the pack staying null.
    Routine loadPackFromCatalogue(so::PackInfo& info, std::string packNameToLoad) override {
        return PackLoader::loadPackFromCatalogue(info, std::move(packNameToLoad));
    }
    void unloadPack(so::PackInfo& info) override { PackLoader::unloadPack(info); }
};
}  // namespace

void PackLoader::install() {
    // Static because PackInfo receives its address and uses it after this function has returned.
    static Preparer preparer;
    so::PackInfo::setPreparer(&preparer);
}

platform::Failure PackLoader::toldFor(const platform::Failure& content) {
    if (content.cancelled) return content;
    return {messageFor(content.kind), content.cause, false, content.kind};
}

std::string PackLoader::mismatchMessage() {
    return "The sound pack could not be opened.\nAn update of the app may be needed.";
}

std::string PackLoader::messageFor(platform::Failure::Kind kind) {
    using Kind = platform::Failure::Kind;
    switch (kind) {
        case Kind::Server:
            return "The sound pack is damaged on the server.\nPlease try again later.";
        case Kind::NoSpace:
            return "There is not enough free space on this device for the sound pack.\nFree some space and "
                   "try "
                   "again.";
        case Kind::Storage:
            return "The sound pack could not be saved on this device.\nPlease try again.";
        case Kind::Other:
        case Kind::Network:
            break;
    }
    return "The sound pack could not be loaded.\nCheck your connection and try again.";
}

// Returns the first difference found. The group counts are compared before the loop, which makes
// indexing groupNames by i valid.
std::string PackLoader::mismatch(const so::PackInfo& info, const platform::PackContentData& data) {
    if (data.assetName != info.packName) return "its asset name is \"" + data.assetName + "\"";
    if (data.groups.size() != info.groupNames.size())
        return std::to_string(data.groups.size()) + " groups, the descriptor lists " +
               std::to_string(info.groupNames.size());
    for (size_t i = 0; i < data.groups.size(); ++i) {
        const auto& g = data.groups[i];
        if (g.assetName != info.groupNames[i])
            return "group " + std::to_string(i) + " is \"" + g.assetName + "\", the descriptor has \"" +
                   info.groupNames[i] + "\"";
        // A group without an entry in patternsCountInGroup is expected to be empty. With counts
        // {4} and two groups, group 0 needs 4 loops and 4 images, and group 1 needs none; 4 loops
        // with 3 images is a mismatch.
        const int expected = i < info.patternsCountInGroup.size() ? info.patternsCountInGroup[i] : 0;
        if (static_cast<int>(g.audioClips.size()) != expected || g.sprites.size() != g.audioClips.size())
            return "group " + g.assetName + " has " + std::to_string(g.audioClips.size()) + " loops and " +
                   std::to_string(g.sprites.size()) + " images, the descriptor counts " +
                   std::to_string(expected);
    }
    return {};
}

}  // namespace vz
