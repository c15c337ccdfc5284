#pragma once
#include "low/Low.h"

namespace probe {
int midValue();
}
