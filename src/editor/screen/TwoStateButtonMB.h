#pragma once
// The app's on/off button (footer tabs, the loop switch, the my-tracks play buttons): the
// platform's two-state button under the app's name. setOn / setOff switch the image and
// `state`; writing `state` alone leaves the image; `selfButton` is the click control others
// bind to.
#include "platform/ui/TwoStateButton.h"

namespace vz::comp {

class TwoStateButtonMB : public platform::TwoStateButton {};

}  // namespace vz::comp
