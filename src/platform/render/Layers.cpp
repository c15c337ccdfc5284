/*
 * Maps layer names to draw indices; an unknown name is appended, so first use fixes its place for
 * good.
 */
#include "platform/render/Layers.h"

#include <vector>

namespace vz::platform {

int Layers::indexOf(const std::string& name) {
    static std::vector<std::string> names{"Default", "Patterns"};
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    names.push_back(name);
    return static_cast<int>(names.size() - 1);
}

}  // namespace vz::platform
