#include "editor/grid/TrackHeaders.h"

#include "editor/grid/TrackList.h"
#include "editor/screen/TrackMixPopup.h"
#include "platform/grid/CellGrid.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

std::string TrackHeaders::stateText(const GridMix::Setting& s) { return s.solo ? "S" : s.mute ? "M" : ""; }

void TrackHeaders::onEnable() {
    for (int r = 0; r < ROWS; ++r) {
        Button* b = headers[static_cast<size_t>(r)].button;
        if (!b) continue;
        whileEnabled(b->onClick.connect([this, r] { popup_.openFor(r); }));
    }
    whileEnabled(grid_.mix.onChanged.connect([this](int) {
        for (int r = 0; r < ROWS; ++r) render(r);
    }));
    rendered_ = false;
}

void TrackHeaders::onDisable() { rendered_ = false; }

void TrackHeaders::render(int row) {
    const Header& h = headers[static_cast<size_t>(row)];
    const GridMix::Setting s = grid_.mix.setting(row);
    if (h.state) h.state->text = stateText(s);
    const bool silent = grid_.mix.gain(row) == 0.0f;
    if (h.node) h.node->alpha = silent ? 0.45f : 1.0f;
}

void TrackHeaders::lateUpdate() {
    if (!grid_.dashGrid) return;
    if (!rendered_) {
        rendered_ = true;
        for (int r = 0; r < ROWS; ++r) render(r);
    }
    float top = 0, bottom = 0;
    const bool window = grid_.camera.gridWindowPx(top, bottom);
    for (int r = 0; r < ROWS; ++r) {
        Header& h = headers[static_cast<size_t>(r)];
        if (!h.node) continue;
        const Vec3 c = grid_.dashGrid->getCellCenterWorld({0, r, 0});
        const Vec2 px = grid_.scene.mainCamera.worldToScreen({c.x, c.y});
        const bool seen = !window || (px.y > top && px.y < bottom);
        if (h.node->activeSelf() != seen) h.node->setActive(seen);
        if (!seen) continue;
        h.node->rect.anchoredPosition.y = RenderSystem::screenToCanvas(px).y;
    }
}

}  // namespace orlenti::Vesmira::comp::TrackList
