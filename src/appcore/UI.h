#pragma once
// Dialog lookup by class name and the busy view.
#include "platform/scene/Node.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/UIPopup.h"

namespace vz {

class UI {
public:
    // The D of the popup named after D's class (D::kClassName). Every dialog of the app has one;
    // a missing popup is a scene error: logged, null returned.
    template <typename D>
    static D* getDialog() {
        platform::UIPopup* p = platform::PopupManager::get(D::kClassName);
        if (!p) {
            missing(D::kClassName);
            return nullptr;
        }
        return p->node().template getComponentInChildren<D>(true);
    }
    // Shows / hides the busy view at once.
    static void lockViews();
    static void unlockViews();
    static bool busyViewShown();

private:
    static void missing(const char* name);
};

}  // namespace vz
