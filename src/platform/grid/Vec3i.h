#pragma once
// Integer cell position (column, row, layer) of a cell grid; the editor's grid positions use
// z = 0 always.
#include <functional>

namespace vz::platform {

struct Vec3i {
    int x = 0, y = 0, z = 0;
    bool operator==(const Vec3i&) const = default;
    Vec3i operator+(Vec3i o) const { return {x + o.x, y + o.y, z + o.z}; }
};

}  // namespace vz::platform

template <>
struct std::hash<vz::platform::Vec3i> {
    size_t operator()(const vz::platform::Vec3i& v) const noexcept {
        return (static_cast<size_t>(static_cast<unsigned>(v.x)) * 73856093u) ^
               (static_cast<size_t>(static_cast<unsigned>(v.y)) * 19349663u) ^
               (static_cast<size_t>(static_cast<unsigned>(v.z)) * 83492791u);
    }
};
