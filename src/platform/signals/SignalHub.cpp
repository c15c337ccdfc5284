// The hub is header-only; this unit keeps the library non-empty.
#include "platform/signals/Signal.h"
