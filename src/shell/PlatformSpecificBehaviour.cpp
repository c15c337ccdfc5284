#include "shell/PlatformSpecificBehaviour.h"

#include "platform/scene/Node.h"

namespace vz {

void PlatformSpecificBehaviour::onEnable() {
    if (disableOnAndroid) {
        node().setActive(false);
        return;
    }
    if (customHeight) {
        // Keep the width: only the height of the element's rectangle changes.
        auto& r = node().rect;
        const float parentH = r.anchorMax.y - r.anchorMin.y;
        if (parentH == 0) r.sizeDelta.y = customHeightAndroid;
    }
}

}  // namespace vz
