#pragma once
// How a pack descriptor's content is made ready. Pack loading sits above the palette: it
// implements this and installs it with PackInfo::setPreparer when the app starts, and the
// routines of PackInfo run through it. Main thread only.
#include <functional>
#include <string>

#include "platform/loop/Routine.h"

namespace vz::so {

class PackInfo;

class PackPreparer {
public:
    virtual ~PackPreparer() = default;

    // See PackInfo::preparePack.
    virtual platform::Routine preparePack(PackInfo& info, std::function<void()> onReady,
                                          std::function<void()> onFail) = 0;
    // See PackInfo::loadPackFromCatalogue.
    virtual platform::Routine loadPackFromCatalogue(PackInfo& info, std::string packNameToLoad) = 0;
    // See PackInfo::unloadPack.
    virtual void unloadPack(PackInfo& info) = 0;
};

}  // namespace vz::so
