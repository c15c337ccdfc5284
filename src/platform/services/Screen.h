#pragma once
// Screen-level OS services: sleep timeout, safe area, the in-app review prompt.
#include <functional>

#include "platform/core/Math.h"

namespace vz::platform {

class Screen {
public:
    // The screen never dims or locks by itself while the app runs.
    static void keepAwake();
    static bool keptAwake();
    // Safe area in pixels (y up from the bottom-left, as the layout uses it); the whole screen on desktop.
    static Rect safeArea();
    static int width();
    static int height();
    // Asks the platform's rating prompt to appear. The desktop has no review service: the app's
    // own stand-in prompt is shown when one is set (setReviewPrompt), else it is only logged.
    static void requestReview();
    static void setReviewPrompt(std::function<void()> show);
    static int reviewRequests();
};

}  // namespace vz::platform
