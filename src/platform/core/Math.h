/*
 * Plain aggregates passed by value, with arithmetic that returns new values and comparisons that
 * test floats for exact equality, so results reached by different calculations may differ by a
 * rounding error.
 */
#pragma once
// Small value types shared by the engine layer.
#include <cmath>

namespace vz::platform {

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float k) const { return {x * k, y * k}; }
    bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
    bool operator==(const Vec3&) const = default;
    Vec2 xy() const { return {x, y}; }
};

// Colour with alpha, components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color rgba8(int r, int g, int b, int a = 255) {
        // The float divisor keeps the division from truncating: 51 gives 0.2, not 0. Inputs
        // outside 0..255 are not clamped.
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// Axis-aligned rectangle, y up: (x, y) is the lower-left corner.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + w; }
    float yMax() const { return y + h; }
    Vec2 center() const { return {x + w / 2, y + h / 2}; }
    // All four edges count as inside, so a point on the border shared by two neighbouring
    // rectangles is in both.
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool overlaps(const Rect& o) const {
        // Strict comparisons: rectangles spanning x 0..1 and 1..2 only touch, so they do not
        // overlap.
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace vz::platform
