#include "editor/grid/SongOverview.h"

#include <algorithm>
#include <cmath>

#include "editor/camera/TLDragCamera.h"
#include "editor/grid/TrackList.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/tiles/TileBar.h"
#include "persistence/CompositionPersistor.h"
#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/input/Selectable.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
uint8_t byteOf(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }
uint32_t packed(Color c) {
    return static_cast<uint32_t>(byteOf(c.r)) << 24 | static_cast<uint32_t>(byteOf(c.g)) << 16 |
           static_cast<uint32_t>(byteOf(c.b)) << 8 | byteOf(c.a);
}
// `c` over the opaque `under`.
Color over(Color c, Color under) {
    return {c.r * c.a + under.r * (1 - c.a), c.g * c.a + under.g * (1 - c.a), c.b * c.a + under.b * (1 - c.a),
            1};
}
Color unpacked(uint32_t v) {
    return Color::rgba8(static_cast<int>(v >> 24), static_cast<int>(v >> 16 & 0xFF),
                        static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF));
}
}  // namespace

SongOverview::SongOverview(TrackList& grid, TLDragCamera& drag) : grid_(grid), drag_(drag) {
    raycastTarget = true;
}

// ---------------------------------------------------------------------------------- geometry

Rect SongOverview::columnsRect() const {
    const Rect r = node().worldRect();
    const float p = std::min({padding, r.w / 4, r.h / 4});
    return {r.x + p, r.y + p, r.w - 2 * p, r.h - 2 * p};
}

float SongOverview::columnAt(Vec2 screenPx) const {
    const Rect r = columnsRect();
    const float x = RenderSystem::screenToCanvas(screenPx).x;
    return r.w > 0 ? std::clamp((x - r.x) / r.w, 0.f, 1.f) * COLS : 0.f;
}

Vec2 SongOverview::screenOf(float col, float row) const {
    const Rect r = columnsRect();
    return RenderSystem::canvasToScreen({r.x + col / COLS * r.w, r.y + row / ROWS * r.h});
}

SongOverview::View SongOverview::view() const {
    View v;
    const Vec3 bl = grid_.gridBL_pos, tr = grid_.gridTR_pos;
    const float gw = tr.x - bl.x, gh = tr.y - bl.y;
    if (!grid_.startupDone() || gw <= 0 || gh <= 0) return v;
    const Rect w = grid_.camera.visibleWorldRect();
    auto cols = [&](float x) { return std::clamp((x - bl.x) / gw * COLS, 0.f, static_cast<float>(COLS)); };
    auto rows = [&](float y) { return std::clamp((y - bl.y) / gh * ROWS, 0.f, static_cast<float>(ROWS)); };
    v.fromCol = cols(w.xMin());
    v.toCol = cols(w.xMax());
    v.fromRow = rows(w.yMin());
    v.toRow = rows(w.yMax());
    return v;
}

float SongOverview::playColumns() const {
    const Vec3 bl = grid_.gridBL_pos, tr = grid_.gridTR_pos;
    const float gw = tr.x - bl.x;
    if (gw <= 0) return 0;
    return std::clamp((grid_.scene.iTransform.worldPosition().x - bl.x) / gw * COLS, 0.f,
                      static_cast<float>(COLS));
}

std::optional<Color> SongOverview::shownAt(int col, int row) const {
    const float c = static_cast<float>(col) + 0.5f;
    for (const Shown& s : shown_)
        if (s.row == row && s.from <= c && c < s.to) return unpacked(s.rgba);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------- touches

void SongOverview::onEnable() {
    whileEnabled(Input::onFingerDown().connect([this](Finger& f) { down(f); }));
    dirty_ = true;
    baseW_ = baseH_ = 0;  // the looks may have changed
}

void SongOverview::onDisable() { finger_ = -1; }

void SongOverview::down(Finger& f) {
    if (finger_ >= 0 || !grid_.startupDone()) return;
    bool over = false;
    for (Node* n = RenderSystem::raycastUI(f.screenPosition); n && !over; n = n->parent())
        over = n == &node();
    if (!over) return;
    Selectable* view = &grid_.scene.tlDragCameraSelectable;
    // The view's own selection: the editor stops a running move of the view, the playback's
    // follow waits, and the finger's lifting releases the view as after any drag of it.
    view->select(f);
    if (!view->isSelectedBy(f)) return;
    finger_ = f.index;
    serial_ = f.serial;
    follow(f.screenPosition);
}

void SongOverview::follow(Vec2 screenPx) {
    const Vec3 bl = grid_.gridBL_pos, tr = grid_.gridTR_pos;
    drag_.dragTo(grid_, bl.x + columnAt(screenPx) / COLS * (tr.x - bl.x));
}

void SongOverview::update() {
    if (finger_ >= 0) {
        Finger* f = Input::finger(finger_);
        Selectable* view = &grid_.scene.tlDragCameraSelectable;
        if (!f || f->serial != serial_ || !f->down || !view->isSelectedBy(*f))
            finger_ = -1;  // lifted: the view's release has run
        else
            follow(f->screenPosition);
    }
    if (scan()) {
        shown_.swap(scan_);
        dirty_ = true;
    }
}

// ---------------------------------------------------------------------------------- picture

bool SongOverview::scan() {
    scan_.clear();
    const auto* cp = grid_.persistor();
    if (cp) {
        const float cell = grid_.cellWidth();
        for (int row = 0; row < ROWS; ++row)
            for (int col = 0; col < COLS; ++col) {
                auto* t = dynamic_cast<AudioPatternTilePresenter05f*>(cp->getPresenterAtGridXY(col, row));
                if (!t) continue;
                // As the grid draws it: its bar's width and colour.
                const float w = t->tileImage && cell > 0 ? t->tileImage->size.x / cell : 1.f;
                const Color c = t->tileImage ? t->tileImage->color : Color{};
                // In eighths of a column: a take that grows frame by frame is painted again only
                // when it has grown by about a pixel of the strip.
                const float from = static_cast<float>(col);
                const float to = from + std::round(std::max(w, 0.f) * 8) / 8;
                scan_.push_back({row, from, std::min(to, static_cast<float>(COLS)), packed(c.withAlpha(1))});
            }
    }
    return scan_ != shown_;
}

void SongOverview::buildPicture(int w, int h, Rect cols, float radius) {
    auto fill = [&](std::vector<uint8_t>& px, int x0, int x1, int y0, int y1, uint32_t rgba) {
        x0 = std::clamp(x0, 0, w), x1 = std::clamp(x1, 0, w), y0 = std::clamp(y0, 0, h),
        y1 = std::clamp(y1, 0, h);
        const uint8_t c[4] = {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                              static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) std::copy(c, c + 4, &px[(static_cast<size_t>(y) * w + x) * 4]);
    };
    // Pixel edges of columns and rows (row 14, the voice row, on top), with a pixel's gap between
    // rows and between neighbouring tiles where there is room for it.
    const int left = static_cast<int>(std::lround(cols.x)), top = static_cast<int>(std::lround(cols.y));
    const int cw = static_cast<int>(std::lround(cols.w)), ch = static_cast<int>(std::lround(cols.h));
    auto colX = [&](float c) {
        return left + static_cast<int>(std::lround(c * static_cast<float>(cw) / COLS));
    };
    auto rowTop = [&](int r) {
        return top + static_cast<int>(std::lround(static_cast<float>((ROWS - 1 - r) * ch) / ROWS));
    };
    const int rowGap = ch / ROWS >= 3 ? 1 : 0;
    const int tileGap = cw / COLS >= 3 ? 1 : 0;

    // The background with its corners rounded and smoothed, and the rows' bands: in the picture,
    // so that a frame draws one image (a rounded fill of this size costs more than the whole
    // picture). Made once for a size; the tiles are painted on a copy.
    if (baseW_ != w || baseH_ != h) {
        base_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
        const uint32_t bg = packed(background);
        const float rr = std::clamp(radius, 0.f, std::min(w, h) / 2.f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
                const float cx = std::clamp(fx, rr, w - rr), cy = std::clamp(fy, rr, h - rr);
                const float cover = std::clamp(rr - std::hypot(fx - cx, fy - cy) + 0.5f, 0.f, 1.f);
                uint8_t* p = &base_[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = static_cast<uint8_t>(bg >> 24);
                p[1] = static_cast<uint8_t>(bg >> 16);
                p[2] = static_cast<uint8_t>(bg >> 8);
                p[3] = static_cast<uint8_t>(std::lround((bg & 0xFF) * cover));
            }
        const uint32_t band = packed(over(emptyRow, background));
        for (int r = 0; r < ROWS; ++r) fill(base_, left, left + cw, rowTop(r), rowTop(r - 1) - rowGap, band);
        baseW_ = w;
        baseH_ = h;
    }
    std::vector<uint8_t> px = base_;
    for (const Shown& s : shown_) {
        const int x0 = colX(s.from), x1 = std::max(x0 + 1, colX(s.to) - tileGap);
        fill(px, x0, x1, rowTop(s.row), rowTop(s.row - 1) - rowGap, s.rgba);
    }
    picture_ = std::make_shared<Image>(w, h, std::move(px));
    ++builds_;
    dirty_ = false;
}

void SongOverview::draw(Renderer& r, const DrawContext& ctx) {
    const float alpha = color.a * node().worldAlpha();
    if (alpha <= 0) return;
    const Rect b = ctx.canvasToScreen(node().worldRect());
    // Whole pixels, so that the picture is copied one to one.
    const Rect box{std::round(b.x), std::round(b.y), std::round(b.w), std::round(b.h)};
    const int w = static_cast<int>(box.w), h = static_cast<int>(box.h);
    const Rect c = ctx.canvasToScreen(columnsRect());
    const Rect cols{c.x - box.x, c.y - box.y, c.w, c.h};  // within the picture
    if (w < COLS / 4 || h < ROWS || cols.w <= 0 || cols.h <= 0) return;
    if (dirty_ || !picture_ || picture_->width() != w || picture_->height() != h)
        buildPicture(w, h, cols, cornerRadius * ctx.canvasScale);
    r.drawImage(*picture_, box, Color{1, 1, 1, alpha});

    const Rect px{box.x + std::round(cols.x), box.y + std::round(cols.y), std::round(cols.w),
                  std::round(cols.h)};
    const float thick = std::max(1.f, std::round(2 * ctx.canvasScale));
    const View v = view();
    if (v.toCol > v.fromCol && v.toRow > v.fromRow) {
        const float x0 = px.x + v.fromCol / COLS * px.w, x1 = px.x + v.toCol / COLS * px.w;
        // Rows from the top: row 15's top edge is the picture's top.
        const float y0 = px.y + (ROWS - v.toRow) / ROWS * px.h, y1 = px.y + (ROWS - v.fromRow) / ROWS * px.h;
        r.strokeRect({x0, y0, x1 - x0, y1 - y0}, thick, frameColor.withAlpha(frameColor.a * alpha));
    }
    const float x = std::round(px.x + playColumns() / COLS * px.w);
    r.line({x, box.y + thick}, {x, box.y + box.h - thick}, thick, lineColor.withAlpha(lineColor.a * alpha));
}

}  // namespace orlenti::Vesmira::comp::TrackList
