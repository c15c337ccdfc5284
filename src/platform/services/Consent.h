#pragma once
// The privacy-consent facility: whether consent rules apply to this user.
namespace vz::platform {

class Consent {
public:
    // Desktop builds collect nothing that needs consent beyond the local event file: false,
    // unless a test or a setting says otherwise.
    static bool rulesApply();
    // The preference that makes consent required here (a region's rules); absent: not required.
    static constexpr const char* kRequiredKey = "consentRequired";
    static void setRulesApply(bool apply);
};

}  // namespace vz::platform
