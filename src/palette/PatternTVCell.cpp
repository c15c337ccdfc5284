#include "palette/PatternTVCell.h"

#include <algorithm>
#include <cmath>

#include "palette/PaletteHost.h"
#include "platform/input/Finger.h"
#include "platform/input/Selectable.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Toast.h"

namespace vz {

using namespace platform;

void PatternTVCell::awake() {
    // An assigned Selectable wins, then one already on the node, then a new one; onEnable and
    // onDisable use the pointer unchecked and rely on this having run.
    if (!selectable) selectable = node().getComponent<Selectable>();
    if (!selectable) selectable = node().addComponent<Selectable>();
}

void PatternTVCell::onEnable() {
    whileEnabled(selectable->onTap.connect([this](Finger& f) { onTap(f); }));
    whileEnabled(selectable->onHeldDown.connect([this](Finger& f) { onHold(f); }));
    whileEnabled(selectable->onSelectUp.connect([this](Finger&) { touchEnded(); }));
    whileEnabled(selectable->onDeselect.connect([this] { touchEnded(); }));
}

void PatternTVCell::onDisable() {
    if (press_.isActive()) press_.kill();
    lift(false);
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
    // Has to follow the image assignment, since the look is measured from the image now in
    // mainImage.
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
    if (shadow) {
        RectTransform& sr = shadow->rect;
        sr.anchorMin.x = sr.anchorMax.x = sr.pivot.x = 0.5f;
        sr.anchoredPosition.x = 0;
        sr.sizeDelta.x = r.sizeDelta.x + 8;
    }
}

void PatternTVCell::applyLook() {
    // With no image component or no sprite this is null, and lookFor falls back to a fill of the
    // group colour.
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
    // The sign that the hold was taken: the chip lifts at once, before the finger moves.
    lift(true);
    PaletteHost::I->dragNewTile(_audioPatternSO,
                                numberText ? numberText->text : _audioPatternSO->numberInGroupText(),
                                markText ? markText->text : _audioPatternSO->patternMark, finger);
}

void PatternTVCell::lift(bool on) {
    if (lifted_ == on) return;
    lifted_ = on;
    if (on && press_.isActive()) press_.kill();
    const float s = on ? LIFT_SCALE : 1.f;
    node().scale = {s, s, 1};
    if (shadow) shadow->setActive(on);
}

void PatternTVCell::update() {
    if (!selectable || lifted_) return;
    for (Finger* f : selectable->selectingFingers()) {
        const Vec2 d = f->swipeScreenDelta();  // screen pixels, y down
        if (!f->held && -d.y > QUICK_DRAG_PX && -d.y > std::fabs(d.x)) hintQuickDrag();
    }
}

void PatternTVCell::touchEnded() {
    lift(false);
    hinted_ = false;
}

void PatternTVCell::hintQuickDrag() {
    if (hinted_) return;
    hinted_ = true;
    const int given = Prefs::getInt(DRAG_HINT_KEY, 0);
    if (given >= DRAG_HINT_TIMES) return;
    Prefs::setInt(DRAG_HINT_KEY, given + 1);
    Prefs::save();
    Toast::show(DRAG_HINT_TEXT);
}

void PatternTVCell::PlayStopPattern() {
    // A second tap during the animation starts again from full size; otherwise the new tween would
    // take the partly shrunk scale as its start.
    if (press_.isActive()) press_.kill();
    node().scale = {1, 1, 1};
    // The callbacks hold a NodeRef rather than the cell, so if the node goes away mid-press the
    // getter returns 1, the setter does nothing and the alive test fails.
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
