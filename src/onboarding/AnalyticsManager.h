#pragma once
// Moved to appcore/AnalyticsManager.h; this forward goes once no file includes it from here.
#include "appcore/AnalyticsManager.h"
