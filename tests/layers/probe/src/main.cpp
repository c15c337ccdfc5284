#include "top/Top.h"

int main() { return probe::topValue() == 6 ? 0 : 1; }
