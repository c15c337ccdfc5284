#pragma once
// A pulsing highlight: an image whose alpha breathes from 0 to 0.3 and back, endlessly, drawing
// the eye to something new (the newest track in My tracks). Main thread only.
#include "platform/scene/Component.h"
#include "platform/tween/Sequence.h"

namespace vz::platform {
class UIImage;
}

namespace vz::wdgt {

class Accent : public platform::Component {
public:
    platform::UIImage* accentImage = nullptr;
    platform::Sequence _sequence;

    void show();
    void hide();

    void onDestroy() override { _sequence.kill(); }
};

}  // namespace vz::wdgt
