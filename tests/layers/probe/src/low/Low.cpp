#include "low/Low.h"

namespace probe {
int lowValue() { return 1; }
}  // namespace probe
