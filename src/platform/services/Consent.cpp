#include "platform/services/Consent.h"

namespace vz::platform {
namespace {
bool g_apply = false;
}
bool Consent::rulesApply() { return g_apply; }
void Consent::setRulesApply(bool apply) { g_apply = apply; }
}  // namespace vz::platform
