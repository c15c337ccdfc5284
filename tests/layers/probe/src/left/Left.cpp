#include "left/Left.h"

namespace probe {
int leftValue() { return midValue() + 1; }
}  // namespace probe
