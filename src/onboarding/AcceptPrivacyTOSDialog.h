#pragma once
// The terms dialog shown at start-up where consent rules apply.
#include "platform/scene/Component.h"

namespace vz {

class AcceptPrivacyTOSDialog : public platform::Component {
public:
    static constexpr const char* kClassName = "AcceptPrivacyTOSDialog";
    // False once "TOS_ACCEPTED" is stored; otherwise whether consent rules apply to this user.
    static bool mustAccept();
};

}  // namespace vz
