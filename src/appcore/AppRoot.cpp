#include "appcore/AppRoot.h"

namespace vz {

AppRoot* AppRoot::I = nullptr;

}  // namespace vz
