#include "mid/Mid.h"
#include "support/TopSupport.h"

int midTest() { return probe::midValue() + probe::topValue(); }
