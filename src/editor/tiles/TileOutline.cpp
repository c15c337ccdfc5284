/*
 * Strokes a rounded outline as four straight fills joined by four corner arcs, each arc a chain of
 * short lines. Thickness and radius are first cut to half the shorter side, so opposite edges
 * cannot cross.
 */
#include "editor/tiles/TileOutline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/Renderer.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

void TileOutline::stroke(Renderer& r, const Rect& px, float radius, float t, Color c) {
    if (px.w <= 0 || px.h <= 0 || t <= 0) return;
    t = std::min({t, px.w / 2, px.h / 2});
    radius = std::min({radius, px.w / 2, px.h / 2});
    // An arc's inner edge has radius minus thickness as its radius, which would be negative here,
    // so the corners stay square.
    if (radius < t) {
        r.strokeRect(px, t, c);
        return;
    }
    const float l = px.x, top = px.y, rt = px.x + px.w, b = px.y + px.h;
    r.fillRect({l + radius, top, px.w - 2 * radius, t}, c);
    r.fillRect({l + radius, b - t, px.w - 2 * radius, t}, c);
    r.fillRect({l, top + radius, t, px.h - 2 * radius}, c);
    r.fillRect({rt - t, top + radius, t, px.h - 2 * radius}, c);
    // Corners: arcs along the middle of the stroke, a quarter turn each (screen y down).
    const float mid = radius - t / 2;
    // Clockwise from the top right, in step with the angles below: k = 0 sweeps from 1.5 pi (up on
    // screen) to 2 pi (right).
    const Vec2 centres[4] = {{rt - radius, top + radius},
                             {rt - radius, b - radius},
                             {l + radius, b - radius},
                             {l + radius, top + radius}};
    const int seg = radius < 12 ? 3 : 6;
    constexpr float pi = std::numbers::pi_v<float>;
    for (int k = 0; k < 4; ++k) {
        Vec2 prev{};
        for (int i = 0; i <= seg; ++i) {
            const float a =
                pi * (1.5f + 0.5f * static_cast<float>(k)) + pi * 0.5f * static_cast<float>(i) / seg;
            const Vec2 p = centres[k] + Vec2{std::cos(a), std::sin(a)} * mid;
            if (i > 0) r.line(prev, p, t, c);
            // Only inner joints need a circle; the arc's ends meet the straight edges.
            if (i > 0 && i < seg) r.fillCircle(p, t / 2, c);
            prev = p;
        }
    }
}

}  // namespace orlenti::Vesmira::comp::TrackList
