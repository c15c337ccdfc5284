#include "palette/PatternTVCell.h"

#include <algorithm>

#include "palette/PaletteHost.h"
#include "platform/input/Finger.h"
#include "platform/input/Selectable.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/tween/Tweens.h"

namespace vz {

using namespace platform;

void PatternTVCell::awake() {
    if (!selectable) selectable = node().getComponent<Selectable>();
    if (!selectable) selectable = node().addComponent<Selectable>();
}

void PatternTVCell::onEnable() {
    tapId_ = selectable->onTap.add([this](Finger& f) { onTap(f); });
    heldId_ = selectable->onHeldDown.add([this](Finger& f) { onHold(f); });
}

void PatternTVCell::onDisable() {
    selectable->onTap.remove(tapId_);
    selectable->onHeldDown.remove(heldId_);
    if (press_.isActive()) press_.kill();
    node().scale = {1, 1, 1};
}

void PatternTVCell::onDestroy() { press_.kill(); }

void PatternTVCell::setAudioPatternSO(orlenti::Vesmira::Packs::AudioPatternSOPtr pattern) {
    _audioPatternSO = std::move(pattern);
    if (!_audioPatternSO) return;
    if (mainImage) mainImage->image = _audioPatternSO->sprite;
    if (numberText) numberText->text = _audioPatternSO->numberInGroupText();
    if (markText) markText->text = _audioPatternSO->patternMark;
    if (playIndicator) playIndicator->setActive(true);
    applyLook();
}

void PatternTVCell::setGroupColor(Color color) {
    groupColor_ = color;
    applyLook();
}

void PatternTVCell::setChipWidth(float width) {
    if (!mainImage) return;
    RectTransform& r = mainImage->node().rect;
    r.anchorMin.x = r.anchorMax.x = r.pivot.x = 0.5f;
    r.anchoredPosition.x = 0;
    r.sizeDelta.x = std::max(0.f, width - 2 * chipMargin);
}

void PatternTVCell::applyLook() {
    const Image* sprite = mainImage ? mainImage->image.get() : nullptr;
    look_ = tint.lookFor(sprite, groupColor_);
    if (mainImage) mainImage->color = look_.imageColor;
    if (numberText) numberText->color = look_.numberColor;
    if (markText) markText->color = look_.markColor;
    if (playIndicator)
        if (auto* img = playIndicator->getComponent<UIImage>())
            img->color = look_.numberColor.withAlpha(0.85f);
    // The preview's level bars, as the mark.
    for (Node* bar : {indicator1, indicator2, indicator3})
        if (bar)
            if (auto* img = bar->getComponent<UIImage>()) img->color = look_.markColor;
}

void PatternTVCell::onTap(Finger&) { PlayStopPattern(); }

void PatternTVCell::onHold(Finger& finger) {
    // Only the finger that selected the cell drags a tile out of it.
    if (!selectable->isSelectedBy(finger) || !_audioPatternSO) return;
    if (!PaletteHost::I) return;
    PaletteHost::I->dragNewTile(_audioPatternSO,
                                numberText ? numberText->text : _audioPatternSO->numberInGroupText(),
                                markText ? markText->text : _audioPatternSO->patternMark, finger);
}

void PatternTVCell::PlayStopPattern() {
    if (press_.isActive()) press_.kill();
    node().scale = {1, 1, 1};
    NodeRef ref(&node());
    press_ = Tweens::to<float>([ref] { return ref ? ref->scale.x : 1.f; },
                               [ref](float s) {
                                   if (ref) ref->scale = {s, s, 1};
                               },
                               0.93f, 0.2f)
                 .setEase(Ease::Flash)
                 .setAlive([ref] { return static_cast<bool>(ref); })
                 .onComplete([ref] {
                     if (ref) ref->scale = {1, 1, 1};
                 });
    if (PaletteHost::I) PaletteHost::I->playOneShot(this);
}

}  // namespace vz
