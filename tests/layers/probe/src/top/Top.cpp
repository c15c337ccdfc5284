#include "top/Top.h"

#include "left/Left.h"
#include "right/Right.h"

namespace probe {
int topValue() { return leftValue() + rightValue(); }
}  // namespace probe
