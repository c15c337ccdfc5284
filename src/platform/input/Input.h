#pragma once
// Touch input. The backends (SDL window, headless script runner) feed raw finger events at any
// time with a finger index (the mouse is finger 0) and a screen position in pixels (y down);
// update(), called once per frame before components update, applies them, ages the fingers,
// detects taps, holds and swipes and raises the events below. A finger lifted in frame N is
// still listed (with `up` set) during frame N and gone in frame N + 1. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/InputEvent.h"
#include "platform/core/Math.h"
#include "platform/input/Finger.h"
#include "platform/input/InputSettings.h"
#include "platform/signals/Signal.h"

namespace vz::platform {

class Input {
public:
    // Raw feed.
    static void fingerDown(int index, Vec2 screenPx);
    static void fingerMove(int index, Vec2 screenPx);
    static void fingerUp(int index, Vec2 screenPx);
    // The same from a backend event (text and key events are not touches and are ignored):
    // Engine::setInputSink(Input::feed), Engine::setInputUpdate(Input::update).
    static void feed(const InputEvent& e);

    // Applies the events fed since the last call and raises gestures (uses Time's unscaled clock).
    static void update();

    // Fingers down, and those lifted this frame.
    static const std::vector<std::unique_ptr<Finger>>& fingers();
    // The listed finger with this index, or null.
    static Finger* finger(int index);
    static Finger* bySerial(uint64_t serial);

    static InputSettings& settings();
    // Pixels per reference pixel of the thresholds (screen height / reference height).
    static float thresholdScale();
    // True when a UI element that takes touches lies under the screen point.
    static bool isOverGui(Vec2 screenPx);

    // Events, in this order within a frame for each finger.
    static Signal<Finger&>& onFingerDown();
    static Signal<Finger&>& onFingerUpdate();  // every frame while down, and the frame it lifts
    static Signal<Finger&>& onFingerHeld();
    static Signal<Finger&>& onFingerTap();
    static Signal<Finger&, SwipeDirection>& onFingerSwipe();
    static Signal<Finger&>& onFingerUp();
    // A wheel or touchpad turn under the pointer: (pointer in screen pixels, notches as in
    // InputEvent::wheel). Dispatched as it is fed.
    static Signal<Vec2, Vec2>& onWheel();

    // The serial the next touch will get.
    static uint64_t nextSerial();
    // Raises onFingerDown again for the fingers still down whose touch has a serial from
    // `fromSerial` on, where they are now: for touches a full-screen lock took, handed to what
    // lies under them once it is gone. Their age and start stay, so a hold goes on counting.
    static void redeliverDowns(uint64_t fromSerial);

    // Forgets every finger and pending event (tests, a new app instance); handlers stay.
    static void reset();
};

}  // namespace vz::platform
