#include "right/Right.h"

namespace probe {
int rightValue() { return midValue() + 1; }
}  // namespace probe
