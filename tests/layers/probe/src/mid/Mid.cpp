#include "mid/Mid.h"

namespace probe {
int midValue() { return lowValue() + 1; }
}  // namespace probe
