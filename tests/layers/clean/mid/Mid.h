#pragma once
#include <string>

#include "low/Low.h"
