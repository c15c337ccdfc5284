#pragma once

namespace probe {
int lowValue();
}
