#pragma once
// Opening a pack: its Pattern rows first, then its content, held from an earlier opening or
// looked up, downloaded (with the download dialog) and loaded through the app's content
// catalogue. The routines of PackInfo (preparePack, loadPackFromCatalogue) are these. Each
// asynchronous step is started, then polled once per frame. Main thread only.
#include <functional>
#include <string>

#include "platform/content/PackContentData.h"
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
    static platform::Routine loadPackFromCatalogue(so::PackInfo& info, std::string packNameToLoad);
    static void unloadPack(so::PackInfo& info);
    // REMOTE_URL_PREFIX + packName + "_preview.mp3".
    static std::string getPreviewClipMP3URL(const std::string& packName);
    // Empty when `data` is the content of `info` (same asset name, the descriptor's groups in
    // order with as many loops as it counts); otherwise what differs.
    static std::string mismatch(const so::PackInfo& info, const platform::PackContentData& data);
};

}  // namespace vz
