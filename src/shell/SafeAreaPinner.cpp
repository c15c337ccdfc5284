/*
 * Turns a safe area in pixels into the node's anchors, size and position in UI units, once at
 * start; a later change needs another ApplySafeArea call.
 */
#include "shell/SafeAreaPinner.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/services/Screen.h"

namespace vz::comp {

void SafeAreaPinner::awake() { parentRect = node().parent(); }

void SafeAreaPinner::start() {
    ApplySafeArea(platform::Screen::safeArea(), static_cast<float>(platform::Screen::width()),
                  static_cast<float>(platform::Screen::height()));
}

void SafeAreaPinner::ApplySafeArea(const platform::Rect& s, float sw, float sh) {
    const float parentW =
        parentRect && parentRect->ui ? parentRect->worldRect().w : platform::Scene::canvasSize().x;
    // The width's scale serves both axes. A zero screen width falls back to 1 instead of dividing
    // by zero.
    const float k = sw > 0 ? parentW / sw : 1;  // UI units per pixel
    auto& r = node().rect;
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.pivot = {0.5f, 0.5f};
    // offsetMin = lower-left inset, offsetMax = upper-right inset (negative inwards).
    const platform::Vec2 offMin{s.xMin() * k, s.yMin() * k};
    const platform::Vec2 offMax{(s.xMax() - sw) * k, (s.yMax() - sh) * k};
    // With k = 0.5 and 100 pixels cut off the top, offMax.y is -50: the height shrinks by 50 and
    // the centre moves down 25.
    r.sizeDelta = {offMax.x - offMin.x, offMax.y - offMin.y};
    r.anchoredPosition = {(offMin.x + offMax.x) / 2, (offMin.y + offMax.y) / 2};
    lastSafeArea = s;
}

}  // namespace vz::comp
