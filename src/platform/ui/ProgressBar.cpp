/*
 * Stores a clamped value and redraws before it notifies, so listeners find the bar up to date.
 */
#include "platform/ui/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"

namespace vz::platform {

void ProgressBar::setValue(float v) {
    v = std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
    if (v == value_) return;
    value_ = v;
    render();
    onValueChanged.dispatch(value_);
}

void ProgressBar::render() {
    if (fill) fill->fillAmount = value_;
    // The small addition lets 41.99999 show as 42%; otherwise the percentage rounds down.
    if (label) label->text = std::to_string(static_cast<int>(std::floor(value_ * 100.f + 1e-4f))) + "%";
}

}  // namespace vz::platform
