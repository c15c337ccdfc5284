/*
 * Either the in-memory flag or a nonzero stored preference turns the rules on; clearing the flag
 * leaves the preference in force.
 */
#include "platform/services/Consent.h"

#include "platform/prefs/Prefs.h"

namespace vz::platform {
namespace {
bool g_apply = false;
}
bool Consent::rulesApply() { return g_apply || Prefs::getInt(kRequiredKey, 0) != 0; }
void Consent::setRulesApply(bool apply) { g_apply = apply; }
}  // namespace vz::platform
