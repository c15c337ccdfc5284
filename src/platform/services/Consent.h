#pragma once
// The privacy-consent facility: whether consent rules apply to this user.
namespace vz::platform {

class Consent {
public:
    // Desktop builds collect nothing that needs consent beyond the local event file: false,
    // unless a test or a setting says otherwise.
    static bool rulesApply();
    static void setRulesApply(bool apply);
};

}  // namespace vz::platform
