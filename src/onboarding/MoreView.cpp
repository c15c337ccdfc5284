/*
 * Applies the page's two curtain colours on each enable, provided the app root exists.
 */
#include "onboarding/MoreView.h"

#include "appcore/AppRoot.h"

namespace vz {

void MoreView::onEnable() {
    if (AppRoot::I) AppRoot::I->setCurtainsColors(topCurtainColor, bottomCurtainColor);
}

}  // namespace vz
