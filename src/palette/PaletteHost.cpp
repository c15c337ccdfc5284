#include "palette/PaletteHost.h"

namespace vz {

PaletteHost* PaletteHost::I = nullptr;

}  // namespace vz
