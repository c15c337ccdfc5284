#pragma once
// Shared test support: a test of any layer may include it, as long as what it includes is
// something that layer may use.
#include "low/Low.h"
