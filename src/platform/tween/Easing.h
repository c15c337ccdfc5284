#pragma once
// Easing curves: map the linear progress t in 0..1 of a tween to the eased progress.
#include <string_view>

namespace vz::platform {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    OutBack,
    // Press curve: out to the end value at the middle and back to the start (0 at t = 0 and 1).
    Flash,
    // Ease-out with a quick start and a long soft landing.
    OutFlash,
};

class Easing {
public:
    // Eased progress of t (clamped to 0..1). Every curve but Flash ends at 1.
    static float evaluate(Ease ease, float t);
    // The ease used when a tween does not choose one.
    static Ease defaultEase() { return Ease::OutQuad; }
    // Ease by its name ("Linear", "Flash", "OutFlash", ...); false when unknown.
    static bool fromName(std::string_view name, Ease& out);
};

}  // namespace vz::platform
