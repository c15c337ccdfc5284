#include "left/Left.h"
#include "support/Shared.h"

int leftTest() { return probe::leftValue() + probe::lowValue(); }
