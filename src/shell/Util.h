#pragma once
// Moved to appcore/Util.h; this forward goes once no file includes it from here.
#include "appcore/Util.h"
