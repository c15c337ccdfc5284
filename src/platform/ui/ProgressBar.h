#pragma once
// A progress bar: a value from 0 to 1 shown as the filled share of `fill` (a UIImage filled from
// the left) and, when `label` is set, as a whole percentage ("42%"). Main thread only.
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {

class UIImage;
class UIText;

class ProgressBar : public Component {
public:
    UIImage* fill = nullptr;
    UIText* label = nullptr;

    float value() const { return value_; }
    // Clamped to 0..1 (a NaN counts as 0).
    void setValue(float v);

    Signal<float> onValueChanged;

    void onEnable() override { render(); }

private:
    void render();
    float value_ = 0;
};

}  // namespace vz::platform
