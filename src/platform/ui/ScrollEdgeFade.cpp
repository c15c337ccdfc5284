/*
 * Compares the scroll offset with its limits in every late update and switches a fade only when
 * its state differs.
 */
#include "platform/ui/ScrollEdgeFade.h"

#include "platform/scene/Node.h"
#include "platform/ui/ScrollRect.h"

namespace vz::platform {

namespace {
// An area that scrolls both ways is judged by its horizontal axis.
float along(const ScrollRect& s, Vec2 v) { return s.horizontal ? v.x : v.y; }
}  // namespace

bool ScrollEdgeFade::moreBefore() const { return scroll && along(*scroll, scroll->scrollOffset()) > slack; }

// With a maximum of 300 and slack 2, offset 297 shows the fade and 298 does not.
bool ScrollEdgeFade::moreAfter() const {
    return scroll &&
           along(*scroll, scroll->maxScrollOffset()) - along(*scroll, scroll->scrollOffset()) > slack;
}

void ScrollEdgeFade::refresh() {
    if (!scroll) scroll = node().getComponent<ScrollRect>();
    if (startFade && startFade->activeSelf() != moreBefore()) startFade->setActive(moreBefore());
    if (endFade && endFade->activeSelf() != moreAfter()) endFade->setActive(moreAfter());
}

void ScrollEdgeFade::lateUpdate() { refresh(); }

}  // namespace vz::platform
