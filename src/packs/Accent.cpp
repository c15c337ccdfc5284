/*
 * Pulses an image's alpha with a looping tween sequence, which show starts afresh and hide kills
 * before switching the image's node off.
 */
#include "packs/Accent.h"

#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/tween/Tweens.h"

namespace vz::wdgt {

using namespace platform;

void Accent::show() {
    if (!accentImage) return;
    // Ends a pulse that is still running, so that two sequences do not write the same alpha.
    _sequence.kill();
    accentImage->node().setActive(true);
    accentImage->color.a = 0;
    UIImage* img = accentImage;
    NodeRef ref(&img->node());
    // Both closures outlive this call and hold a raw image pointer, so they test the node
    // reference before using it.
    auto get = [ref, img] { return ref ? img->color.a : 0.f; };
    auto set = [ref, img](float a) {
        if (ref) img->color.a = a;
    };
    _sequence = Tweens::sequence();
    _sequence.append(Tweens::to<float>(get, set, 0.3f, 0.9f)).append(Tweens::to<float>(get, set, 0.f, 0.7f));
    _sequence.setEase(Ease::Linear).setDelay(0.3f).setLoops(-1, LoopType::Restart).setAlive([ref] {
        return static_cast<bool>(ref);
    });
}

void Accent::hide() {
    if (_sequence.isActive()) _sequence.kill();
    if (accentImage) accentImage->node().setActive(false);
}

}  // namespace vz::wdgt
