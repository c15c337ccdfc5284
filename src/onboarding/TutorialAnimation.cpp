/*
 * Poses the nodes purely from the time since play, wrapped every 4 seconds. play records the start
 * and sets the first pose at once, update sets the pose for the current loop time while playing,
 * and stop leaves the nodes where they are. Unscaled time is used, so a time scale of zero does
 * not halt the film.
 */
#include "onboarding/TutorialAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/Time.h"
#include "platform/scene/Node.h"

namespace vz {

using platform::Node;
using platform::Vec2;

namespace {
float clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }
// Eases in and out with no speed at either end: 0.25 gives about 0.16, 0.5 gives 0.5, and input
// beyond 0 to 1 is held at the ends.
float smooth(float x) {
    x = clamp01(x);
    return x * x * (3 - 2 * x);
}
Vec2 lerp(Vec2 a, Vec2 b, float k) { return a + (b - a) * k; }
Vec2 at(const Node* n) { return n ? n->rect.anchoredPosition : Vec2{}; }
}  // namespace

void TutorialAnimation::play() {
    playing_ = true;
    startedAt_ = platform::Time::unscaledTime();
    pose(0);
}

void TutorialAnimation::stop() { playing_ = false; }

float TutorialAnimation::loopTime() const {
    if (!playing_) return 0;
    // The remainder is taken in double and narrowed afterwards, so precision does not fade over a
    // long run; 9.5 s after play gives 1.5.
    return static_cast<float>(std::fmod(platform::Time::unscaledTime() - startedAt_, kLoopSeconds));
}

void TutorialAnimation::update() {
    if (playing_) pose(loopTime());
}

// 0-0.5 the finger comes to the palette cell, 0.5-1.1 holds it (the tile lifts), 1.1-2.1 drags
// the tile to the grid cell, 2.1-2.4 lets go, 2.4-3.0 moves to play and taps, 3.0-4.0 the play
// line runs over the placed tile.
void TutorialAnimation::pose(float t) {
    if (!finger || !tile || !paletteCell || !targetCell || !playButton) return;
    // These positions are blended with each other and written to the finger and tile, so the nodes
    // need a common parent space and matching anchors.
    const Vec2 cell = at(paletteCell), target = at(targetCell), play = at(playButton);
    const Vec2 rest = cell + Vec2{160, -140};
    Vec2 f;
    Vec2 tilePos = cell;
    bool tileShown = t >= 0.5f;
    float press = 0;  // 0 up, 1 pressed
    if (t < 0.5f) {
        f = lerp(rest, cell, smooth(t / 0.5f));
    } else if (t < 1.1f) {
        f = cell;
        press = 1;
        tilePos = cell + Vec2{0, 30 * smooth((t - 0.5f) / 0.6f)};
    } else if (t < 2.1f) {
        const float k = smooth((t - 1.1f) / 1.0f);
        f = lerp(cell, target, k);
        press = 1;
        tilePos = lerp(cell + Vec2{0, 30}, target, k);
    } else if (t < 2.4f) {
        f = target;
        tilePos = target;
    } else if (t < 3.0f) {
        // The move takes 0.4 s of this 0.6 s step: the finger arrives at 2.8 and presses in place
        // until 3.0.
        const float k = smooth((t - 2.4f) / 0.4f);
        f = lerp(target, play, k);
        tilePos = target;
        press = t > 2.8f ? 1.0f : 0.0f;
    } else {
        f = play;
        tilePos = target;
    }
    finger->rect.anchoredPosition = f + Vec2{28, -44};  // the fingertip, not the hand, on the spot
    const float s = 1.0f - 0.15f * press;
    finger->scale = {s, s, 1};
    tile->setActive(tileShown);
    tile->rect.anchoredPosition = tilePos;
    if (playLine) {
        const bool running = t >= 3.0f;
        playLine->setActive(running);
        if (running) {
            Vec2 p = at(playLine);
            // Runs from 120 left of the target to 240 right of it in one second; at t = 3.5 it
            // stands at target.x + 60.
            p.x = target.x - 120 + 360 * clamp01(t - 3.0f);
            playLine->rect.anchoredPosition = p;
        }
    }
}

}  // namespace vz
