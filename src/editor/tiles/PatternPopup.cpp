#include "editor/tiles/PatternPopup.h"

#include "editor/grid/TrackList.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/tiles/TileBar.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIPopup.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

// The tile is looked up through its node on each call, so callers must handle null.
AudioPatternTilePresenter05f* PatternPopup::presenter() const {
    Node* n = presenter_.get();
    return n ? n->getComponent<AudioPatternTilePresenter05f>() : nullptr;
}

void PatternPopup::setTarget(Vec2 fingerPos, AudioPatternTilePresenter05f* tile) {
    fingerPosition = fingerPos;
    presenter_ = tile ? &tile->node() : nullptr;
    needProperPositionCalculations = true;
}

void PatternPopup::setActions(std::function<void()> play, std::function<void()> duplicate,
                              std::function<void()> remove) {
    actions_[0] = std::move(play);
    actions_[1] = std::move(duplicate);
    actions_[2] = std::move(remove);
}

void PatternPopup::awake() {
    if (!mainCamera) mainCamera = Camera::main();
    popup_ = node().getComponentInParent<UIPopup>();
}

void PatternPopup::onEnable() {
    if (!popup_) popup_ = node().getComponentInParent<UIPopup>();
    if (!mainCamera) mainCamera = Camera::main();
    if (popup_) {
        whileEnabled(popup_->onShow.connect([this] { PopupShowCallback(); }));
        whileEnabled(popup_->onHide.connect([this] { PopupHideCallback(); }));
    }
    Button* buttons[3] = {playButton, duplicateButton, removeButton};
    for (int i = 0; i < 3; ++i)
        if (buttons[i])
            whileEnabled(buttons[i]->onClick.connect([this, i] {
                if (actions_[i]) actions_[i]();
            }));
}

void PatternPopup::PopupShowCallback() { movePopupToProperPosition(); }

void PatternPopup::PopupHideCallback() {
    movePopupToProperPosition();
    grid_.tilePopup.PatternPopupHideCallback();
}

void PatternPopup::movePopupToProperPosition() {
    if (needProperPositionCalculations) {
        AudioPatternTilePresenter05f* tile = presenter();
        if (!tile || !tile->tileImage || !mainCamera || !visiblePart) return;
        const float f =
            RenderSystem::canvasScaleFor(RenderSystem::screenWidth(), RenderSystem::screenHeight());
        const Rect panel = visiblePart->worldRect();
        const float hw = f * panel.w / 2, hh = f * panel.h / 2;
        // y down: up is negative.
        deltaUp = {0, -hh};
        deltaDown = {0, hh};
        deltaLeft = {-hw, 0};
        deltaRight = {hw, 0};

        const Vec3 p = tile->tileImage->node().worldPosition();  // the bar's left end
        const Vec3 s = tile->tileImage->node().worldScale();
        const float w = tile->tileImage->size.x * s.x, h = tile->tileImage->size.y * s.y;
        const Vec2 a = mainCamera->worldToScreen({p.x + h / 2, p.y});
        const Vec2 b = mainCamera->worldToScreen({p.x + w - h / 2, p.y});
        presenterSide_sp = b;

        const Rect top = grid_.scene.topRectUI.worldRect();
        const float barBottomY = RenderSystem::canvasToScreen({top.xMin(), top.yMin()}).y;
        const float barRightX = RenderSystem::canvasToScreen({top.xMax(), top.yMin()}).x;
        // Above the tile unless its top would run into the top bar.
        delta_sp = b.y - 2 * hh < barBottomY ? deltaDown : deltaUp;
        Vec2 anchor = b;
        if (b.x + 2 * hw > barRightX) {
            anchor = a;
            presenterSide_sp = a;
            delta_sp = delta_sp + deltaLeft;
        } else {
            delta_sp = delta_sp + deltaRight;
        }
        properPosition = anchor + delta_sp;
        if (properPosition.x + delta_sp.x < 0) properPosition.x = hw;
        needProperPositionCalculations = false;
    }
    if (!containerRT) return;
    const Vec2 canvas = RenderSystem::screenToCanvas(properPosition);
    Node* parent = containerRT->parent();
    const Rect pr = parent && parent->ui ? parent->worldRect() : Rect{};
    containerRT->rect.anchorMin = containerRT->rect.anchorMax = {0, 0};
    containerRT->rect.anchoredPosition = {canvas.x - pr.x, canvas.y - pr.y};
}

}  // namespace orlenti::Vesmira::comp::TrackList
