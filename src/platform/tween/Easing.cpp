/*
 * Computes eased progress with one formula per curve and looks curves up by name in a fixed table.
 * Neither method keeps state. A new Ease value needs a case in evaluate, or it runs as linear, and
 * a row in kNames, or fromName does not find it.
 */
#include "platform/tween/Easing.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vz::platform {
namespace {
constexpr float kPi = 3.14159265358979f;

constexpr std::pair<std::string_view, Ease> kNames[] = {
    {"Linear", Ease::Linear},         {"InSine", Ease::InSine},   {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},   {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart}, {"OutBack", Ease::OutBack}, {"Flash", Ease::Flash},
    {"OutFlash", Ease::OutFlash},
};
}  // namespace

float Easing::evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // The halves meet at t = 0.5, where both give 0.5. At t = 0.75 the second gives 1 -
            // 0.5 * 0.5 / 2 = 0.875. The cubic and quartic versions are built the same way.
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4.f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.f) / 2;
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            // Runs past the end and comes back: t = 0 gives 0, t = 0.5 already about 1.088, and t
            // = 1 exactly 1. Callers must accept values above 1.
            return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        }
        case Ease::Flash:
            return std::sin(kPi * t);
        case Ease::OutFlash:
            return 1 - std::pow(1 - t, 5.f);
    }
    return t;
}

// The match is exact, including case. On failure `out` keeps its value, so a caller can put a
// default there first.
bool Easing::fromName(std::string_view name, Ease& out) {
    for (const auto& [n, e] : kNames) {
        if (n == name) {
            out = e;
            return true;
        }
    }
    return false;
}

}  // namespace vz::platform
