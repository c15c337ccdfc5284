/*
 * Runs an endless tween sequence that slides two strips against each other. start launches a
 * routine that waits for the layout, measures both strips once and builds the sequence; onDestroy
 * kills it.
 */
#include "packs/CoversMover.h"

#include <cmath>

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"

namespace vz {

using namespace platform;

namespace {
// Getter and setter hold a NodeRef, so a tween that outlives its strip reads 0 and writes nothing.
Tween moveX(Node* strip, float to, float seconds) {
    NodeRef ref(strip);
    return Tweens::to<float>([ref] { return ref ? ref->rect.anchoredPosition.x : 0.f; },
                             [ref](float x) {
                                 if (ref) ref->rect.anchoredPosition.x = std::round(x);
                             },
                             to, seconds)
        .setEase(Ease::Linear);
}
}  // namespace

void CoversMover::start() { startRoutine(startRoutine_()); }

void CoversMover::onDestroy() { seq_.kill(); }

Routine CoversMover::startRoutine_() {
    co_await WaitFrames{2};  // the layout has its final size now
    if (!packs1 || !packs2) co_return;
    const float W = Scene::canvasSize().x;
    const float w1 = packs1->worldRect().w, w2 = packs2->worldRect().w;
    NodeRef a(packs1), b(packs2);
    seq_ = Tweens::sequence();
    // append opens a step and join runs the other strip beside it. With W = 1000 and w1 = 1600,
    // packs1 goes to 400, then 600, then 500.
    seq_.append(moveX(packs1, 0.25f * w1, 30)).join(moveX(packs2, W - 0.25f * w2, 30));
    seq_.append(moveX(packs1, W - 0.25f * w1, 51)).join(moveX(packs2, 0.25f * w2, 51));
    seq_.append(moveX(packs1, W / 2, 30)).join(moveX(packs2, W / 2, 30));
    seq_.setEase(Ease::Linear).setLoops(-1, LoopType::Restart).setAlive([a, b] { return a && b; });
}

}  // namespace vz
