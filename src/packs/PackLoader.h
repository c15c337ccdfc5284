#pragma once
// Opening a pack: its Pattern rows first, then its content, held from an earlier opening or
// looked up, downloaded (with the download dialog) and loaded through the app's content
// catalogue. The routines of PackInfo (preparePack, loadPackFromCatalogue) are these. Each
// asynchronous step is started, then polled once per frame. A failure tells the user what
// happened: "NoInternetDialog" for a network failure, "PackFailedDialog" with a message for the
// others, nothing when the user cancelled the download. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "platform/content/PackContentData.h"
#include "platform/core/Failure.h"
#include "platform/loop/Routine.h"

namespace vz::so {
class PackInfo;
}

namespace vz {

class PackLoader {
public:
    // `info` must outlive the routine (descriptors live for the run).
    static platform::Routine preparePack(so::PackInfo& info, std::function<void()> onReady,
                                         std::function<void()> onFail);
    // `why` (may be null; it must outlive the routine) gets the reason, worded for the user, when
    // `pack` stays none; it stays empty when there is none to tell (read as no connection).
    static platform::Routine loadPackFromCatalogue(so::PackInfo& info, std::string packNameToLoad,
                                                   std::optional<platform::Failure>* why = nullptr);
    static void unloadPack(so::PackInfo& info);
    // Makes the routines of every PackInfo run through this loader. Run once at start-up.
    static void install();
    // REMOTE_URL_PREFIX + packName + "_preview.mp3" (PackInfo's).
    static std::string getPreviewClipMP3URL(const std::string& packName);
    // Empty when `data` is the content of `info` (same asset name, the descriptor's groups in
    // order with as many loops as it counts); otherwise what differs.
    static std::string mismatch(const so::PackInfo& info, const platform::PackContentData& data);
    // What the user reads for a content failure of `kind`; a Network one has its own popup, and
    // any kind without words of its own reads as a connection problem.
    static std::string messageFor(platform::Failure::Kind kind);
    // What the user reads when the content does not match its descriptor.
    static std::string mismatchMessage();
    // A failure of the content catalogue worded for the user (a cancellation stays one).
    static platform::Failure toldFor(const platform::Failure& content);
};

}  // namespace vz
