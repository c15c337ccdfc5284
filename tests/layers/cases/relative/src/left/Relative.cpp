#include "../right/Right.h"

int relative() { return probe::rightValue(); }
