#pragma once

namespace probe {
int topValue();
}
