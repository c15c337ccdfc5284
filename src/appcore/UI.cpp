#include "appcore/UI.h"

#include "platform/core/Log.h"

namespace vz {

// Before the busy view exists (early start-up, tests without a scene) there is nothing to show.
void UI::lockViews() {
    if (auto* p = platform::PopupManager::get("BusyViewLocker", "General")) p->show(true);
}
void UI::unlockViews() {
    if (auto* p = platform::PopupManager::get("BusyViewLocker", "General")) p->hide(true);
}

bool UI::busyViewShown() {
    auto* p = platform::PopupManager::get("BusyViewLocker", "General");
    return p && p->isVisible();
}

void UI::missing(const char* name) { platform::Log::error(std::string("no popup named ") + name); }

}  // namespace vz
