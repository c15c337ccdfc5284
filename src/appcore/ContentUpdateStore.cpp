/*
 * Defines the shared store pointer, null until an owner sets it.
 */
#include "appcore/ContentUpdateStore.h"

namespace vz {

ContentUpdateStore* ContentUpdateStore::I = nullptr;

}  // namespace vz
