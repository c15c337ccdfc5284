#pragma once
// Named drawing layers of the world: "Default" first, "Patterns" above it, more on demand.
#include <string>

namespace vz::platform {

class Layers {
public:
    static int indexOf(const std::string& name);
};

}  // namespace vz::platform
