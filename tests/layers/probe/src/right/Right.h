#pragma once
#include "mid/Mid.h"

namespace probe {
int rightValue();
}
