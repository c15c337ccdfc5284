#include "platform/render/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/DrawList.h"

namespace vz::platform {
namespace {
// Not owned: the destructor only clears it when it points to the renderer being destroyed.
Renderer* g_current = nullptr;
std::string g_regular, g_bold;

SDL_Color toSdl(Color c) {
    auto q = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}
SDL_FRect toF(const Rect& r) { return {r.x, r.y, r.w, r.h}; }
SDL_Rect sdlClip(const Rect& r) {
    return {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
            static_cast<int>(std::ceil(r.w)), static_cast<int>(std::ceil(r.h))};
}

// The result has at least one line: an empty string gives one empty line, and a trailing newline
// adds an empty last line, which still takes up height.
std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t nl = s.find('\n', start);
        out.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}
}  // namespace

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl) {
    // A failed start is only logged: fonts then fail to open and text is skipped, while shapes and
    // images still draw.
    if (!TTF_WasInit() && TTF_Init() != 0)
        Log::error(std::string("cannot start the font engine: ") + TTF_GetError());
    SDL_GetRendererOutputSize(sdl_, &w_, &h_);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    // SDL's software renderer drops the fraction of geometry positions (it floors them); half a
    // pixel added first makes that a rounding, as the pixel-centre sampling of a GPU does.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) geometryBias_ = 0.5f;
}

// The SDL renderer must still be alive here, since the cached textures belong to it.
Renderer::~Renderer() {
    Image::forgetRenderer(sdl_);
    for (auto& [k, t] : textCache_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (g_current == this) g_current = nullptr;
}

Renderer* Renderer::current() { return g_current; }
void Renderer::setCurrent(Renderer* r) { g_current = r; }

void Renderer::setFontFiles(const std::string& regular, const std::string& bold) {
    g_regular = regular;
    g_bold = bold.empty() ? regular : bold;
}

void Renderer::setViewport(int x, int y, int w, int h) {
    const SDL_Rect r{x, y, std::max(1, w), std::max(1, h)};
    SDL_RenderSetViewport(sdl_, &r);
    // The clamped size is what width() and height() report, so callers dividing by them do not
    // meet zero.
    w_ = r.w;
    h_ = r.h;
}

void Renderer::clear(Color c) {
    if (recording_) {
        recording_->add({.op = DrawList::Op::Clear, .color = c});
        return;
    }
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    const bool bars = ow != w_ || oh != h_;
    // SDL clears the whole output whatever the viewport: black for the bars, then the viewport.
    const SDL_Color s = bars ? SDL_Color{0, 0, 0, 255} : toSdl(c);
    SDL_SetRenderDrawColor(sdl_, s.r, s.g, s.b, s.a);
    SDL_RenderClear(sdl_);
    if (bars) fillRect({0, 0, static_cast<float>(w_), static_cast<float>(h_)}, c);
}

void Renderer::fillRect(const Rect& px, Color c) {
    if (recording_) {
        recording_->add({.op = DrawList::Op::FillRect, .rect = px, .color = c});
        return;
    }
    const SDL_Color s = toSdl(c);
    SDL_SetRenderDrawColor(sdl_, s.r, s.g, s.b, s.a);
    SDL_FRect r = toF(px);
    // An opaque fill looks the same unblended, and the software renderer then fills at memory
    // speed instead of blending pixel by pixel.
    if (s.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(sdl_, &r);
    if (s.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

void Renderer::strokeRect(const Rect& px, float t, Color c) {
    fillRect({px.x, px.y, px.w, t}, c);
    fillRect({px.x, px.y + px.h - t, px.w, t}, c);
    // The sides leave out the top and bottom strips, so a translucent colour is not blended twice
    // in the corners: 40 high with t = 2 gives sides 36 high.
    fillRect({px.x, px.y + t, t, px.h - 2 * t}, c);
    fillRect({px.x + px.w - t, px.y + t, t, px.h - 2 * t}, c);
}

void Renderer::line(Vec2 a, Vec2 b, float t, Color c) {
    if (recording_) {
        recording_->add({.op = DrawList::Op::Line, .color = c, .f0 = t, .a = a, .b = b});
        return;
    }
    const Vec2 d = b - a;
    const float len = d.length();
    if (len <= 0) return;
    const Vec2 n{-d.y / len * t / 2, d.x / len * t / 2};
    const SDL_Color s = toSdl(c);
    SDL_Vertex v[4] = {{{a.x + n.x, a.y + n.y}, s, {0, 0}},
                       {{b.x + n.x, b.y + n.y}, s, {0, 0}},
                       {{b.x - n.x, b.y - n.y}, s, {0, 0}},
                       {{a.x - n.x, a.y - n.y}, s, {0, 0}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl_, nullptr, v, 4, idx, 6);
}

namespace {
// Points around a rounded rectangle, corner arcs first to last in the order the angle sweeps
// them (screen y down): top-right, bottom-right, bottom-left, top-left, shifted by `bias`. The
// arcs' inner points lie `grow` pixels outside the edge (negative: inside); their end points lie
// on it, so the straight edges between the arcs are the rectangle's own.
void roundedOutline(const Rect& px, float radius, float grow, int seg, float bias,
                    std::vector<SDL_FPoint>& out) {
    // The arc centres lie `radius` in from each side; callers cap the radius at half the shorter
    // side, so the centres do not cross over.
    const float l = px.x + radius, r = px.x + px.w - radius, t = px.y + radius, b = px.y + px.h - radius;
    const float cx[4] = {r, r, l, l};
    const float cy[4] = {t, b, b, t};
    out.clear();
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= seg; ++i) {
            // With y down, 1.5 pi points up, so corner 0 sweeps from straight up to the right, and
            // each later corner starts a quarter turn on.
            const float a =
                static_cast<float>(M_PI) * (1.5f + 0.5f * k) + static_cast<float>(M_PI) * 0.5f * i / seg;
            const float rad = i == 0 || i == seg ? radius : std::max(0.f, radius + grow);
            out.push_back({cx[k] + rad * std::cos(a) + bias, cy[k] + rad * std::sin(a) + bias});
        }
}

// Arc segments per corner: about one every 3 pixels of arc, so the outline looks round.
int cornerSegments(float radius) {
    // A radius of 12 gives 6.28, so 7 segments; tiny corners still get 3 and huge ones stop at 32.
    return std::clamp(static_cast<int>(std::ceil(radius * static_cast<float>(M_PI) / 6.f)), 3, 32);
}
}  // namespace

void Renderer::fillRoundedRect(const Rect& px, float radius, Color c) {
    if (recording_) {
        recording_->add({.op = DrawList::Op::FillRounded, .rect = px, .color = c, .f0 = radius});
        return;
    }
    radius = std::min({radius, px.w / 2, px.h / 2});
    if (radius < 1) {
        fillRect(px, c);
        return;
    }
    fillRounded(px, radius, toSdl(c), nullptr);
}

void Renderer::fillRounded(const Rect& px, float radius, SDL_Color s, SDL_Texture* tex) {
    // Anti-aliased arcs: the outline half a pixel inside at full alpha, a ring out to half a pixel
    // outside fading to none, so the pixels an arc crosses take part of the colour. The ring
    // narrows to nothing where the arcs meet the straight edges, which stay sharp.
    const int seg = cornerSegments(radius);
    std::vector<SDL_FPoint> inner, outer;
    roundedOutline(px, radius, -0.5f, seg, geometryBias_, inner);
    roundedOutline(px, radius, 0.5f, seg, geometryBias_, outer);
    const int n = static_cast<int>(inner.size());
    auto uv = [&](SDL_FPoint p) -> SDL_FPoint {
        if (!tex) return {0, 0};
        return {std::clamp((p.x - geometryBias_ - px.x) / px.w, 0.f, 1.f),
                std::clamp((p.y - geometryBias_ - px.y) / px.h, 0.f, 1.f)};
    };
    SDL_Color clear = s;
    clear.a = 0;
    std::vector<SDL_Vertex> v;
    v.reserve(static_cast<size_t>(2 * n + 1));
    const SDL_FPoint centre{px.x + px.w / 2 + geometryBias_, px.y + px.h / 2 + geometryBias_};
    v.push_back({centre, s, uv(centre)});
    for (const auto& p : inner) v.push_back({p, s, uv(p)});
    for (const auto& p : outer) v.push_back({p, clear, uv(p)});
    std::vector<int> fan, ring;
    fan.reserve(static_cast<size_t>(n) * 3);
    ring.reserve(static_cast<size_t>(n) * 6);
    for (int i = 0; i < n; ++i) {
        const int a = 1 + i, b = 1 + (i + 1) % n;  // inner
        const int oa = a + n, ob = b + n;          // outer
        fan.insert(fan.end(), {0, a, b});
        ring.insert(ring.end(), {a, oa, ob, a, ob, b});
    }
    const int nv = static_cast<int>(v.size());
    if (tex || s.a != 255 || !splitFills_) {
        std::vector<int> idx;
        idx.reserve(fan.size() + ring.size());
        for (int i = 0; i < n; ++i) {
            idx.insert(idx.end(), fan.begin() + 3 * i, fan.begin() + 3 * i + 3);
            idx.insert(idx.end(), ring.begin() + 6 * i, ring.begin() + 6 * i + 6);
        }
        SDL_RenderGeometry(sdl_, tex, v.data(), nv, idx.data(), static_cast<int>(idx.size()));
        return;
    }
    // Opaque and plain: the same pixels, drawn faster. The software renderer blends each
    // triangle through a scratch surface the size of its bounds, and a fan from the centre
    // spans the whole shape many times over. Written unblended, the fan's pixels come out the
    // same (its colour is opaque); the middle, well inside the shape, is one plain fill, and the
    // fan is drawn only in the bands around it. Only the ring of the arcs is blended.
    const SDL_Rect box{static_cast<int>(std::floor(px.x)) - 2, static_cast<int>(std::floor(px.y)) - 2,
                       static_cast<int>(std::ceil(px.x + px.w)) - static_cast<int>(std::floor(px.x)) + 4,
                       static_cast<int>(std::ceil(px.y + px.h)) - static_cast<int>(std::floor(px.y)) + 4};
    const int x0 = static_cast<int>(std::ceil(px.x + radius)) + 2;
    const int x1 = static_cast<int>(std::floor(px.x + px.w - radius)) - 2;
    const int y0 = static_cast<int>(std::ceil(px.y)) + 2;
    const int y1 = static_cast<int>(std::floor(px.y + px.h)) - 2;
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    if (x1 > x0 && y1 > y0) {
        SDL_SetRenderDrawColor(sdl_, s.r, s.g, s.b, s.a);
        const SDL_Rect body{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderFillRect(sdl_, &body);
        const SDL_Rect bands[4] = {{box.x, box.y, box.w, y0 - box.y},
                                   {box.x, y1, box.w, box.y + box.h - y1},
                                   {box.x, y0, x0 - box.x, y1 - y0},
                                   {x1, y0, box.x + box.w - x1, y1 - y0}};
        for (const SDL_Rect& band : bands)
            if (clipWithin(band))
                SDL_RenderGeometry(sdl_, nullptr, v.data(), nv, fan.data(), static_cast<int>(fan.size()));
        applyClip();
    } else {
        SDL_RenderGeometry(sdl_, nullptr, v.data(), nv, fan.data(), static_cast<int>(fan.size()));
    }
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(sdl_, nullptr, v.data(), nv, ring.data(), static_cast<int>(ring.size()));
}

bool Renderer::clipWithin(const SDL_Rect& band) {
    SDL_Rect c{0, 0, w_, h_};
    if (!clips_.empty()) c = sdlClip(clips_.back());
    SDL_Rect r;
    // An empty clip would switch clipping off: nothing of the band shows, so nothing is drawn.
    if (!SDL_IntersectRect(&band, &c, &r)) return false;
    SDL_RenderSetClipRect(sdl_, &r);
    return true;
}

void Renderer::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        return;
    }
    const SDL_Rect c = sdlClip(clips_.back());
    SDL_RenderSetClipRect(sdl_, &c);
}

void Renderer::drawRoundedImage(Image& img, const Rect& px, float radius, Color tint) {
    if (recording_) {
        recording_->add({.op = DrawList::Op::RoundedImage,
                         .rect = px,
                         .color = tint,
                         .f0 = radius,
                         .image = &img,
                         .imageId = img.id()});
        return;
    }
    radius = std::min({radius, px.w / 2, px.h / 2});
    if (radius < 1) {
        drawImage(img, px, tint);
        return;
    }
    SDL_Texture* tex = img.texture(sdl_);
    if (!tex) return;
    // The tint goes in the vertex colours; the texture's own mods stay neutral.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    fillRounded(px, radius, toSdl(tint), tex);
}

void Renderer::fillCircle(Vec2 c0, float radius, Color c) {
    fillRoundedRect({c0.x - radius, c0.y - radius, radius * 2, radius * 2}, radius, c);
}

void Renderer::drawImage(Image& img, const Rect& px, Color tint, float rotationDeg, SliceBorders b,
                         float bs) {
    if (recording_) {
        recording_->add({.op = DrawList::Op::Image,
                         .rect = px,
                         .color = tint,
                         .f0 = rotationDeg,
                         .f1 = bs,
                         .image = &img,
                         .imageId = img.id(),
                         .borders = b});
        return;
    }
    SDL_Texture* tex = img.texture(sdl_);
    if (!tex) return;
    const SDL_Color s = toSdl(tint);
    SDL_SetTextureColorMod(tex, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(tex, s.a);
    if (!b.any()) {
        SDL_FRect dst = toF(px);
        if (rotationDeg != 0) {
            SDL_RenderCopyExF(sdl_, tex, nullptr, &dst, -rotationDeg, nullptr, SDL_FLIP_NONE);
            return;
        }
        // Copied one to one at a whole pixel, the opaque rows look the same unblended, and the
        // software renderer copies them as rows instead of blending pixel by pixel.
        const int top = img.opaqueTop(), bottom = img.opaqueBottom();
        if (s.a != 255 || bottom - top < 2 || px.w != static_cast<float>(img.width()) ||
            px.h != static_cast<float>(img.height()) || px.x != std::floor(px.x) ||
            px.y != std::floor(px.y)) {
            SDL_RenderCopyF(sdl_, tex, nullptr, &dst);
            return;
        }
        const int w = img.width(), h = img.height();
        const int x = static_cast<int>(px.x), y = static_cast<int>(px.y);
        const SDL_Rect parts[3] = {{0, 0, w, top}, {0, top, w, bottom - top}, {0, bottom, w, h - bottom}};
        for (int i = 0; i < 3; ++i) {
            const SDL_Rect& src = parts[i];
            if (src.h <= 0) continue;
            const SDL_Rect to{x, y + src.y, w, src.h};
            if (i == 1) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(sdl_, tex, &src, &to);
            if (i == 1) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        }
        return;
    }
    // Nine slices: source borders in image pixels, destination borders scaled by `bs`.
    const float sw = static_cast<float>(img.width()), sh = static_cast<float>(img.height());
    const float sx[4] = {0, b.left, sw - b.right, sw};
    const float sy[4] = {0, b.top, sh - b.bottom, sh};
    const float l = std::min(b.left * bs, px.w / 2), r = std::min(b.right * bs, px.w / 2);
    const float t = std::min(b.top * bs, px.h / 2), bo = std::min(b.bottom * bs, px.h / 2);
    const float dx[4] = {px.x, px.x + l, px.x + px.w - r, px.x + px.w};
    const float dy[4] = {px.y, px.y + t, px.y + px.h - bo, px.y + px.h};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            SDL_Rect src{static_cast<int>(sx[i]), static_cast<int>(sy[j]),
                         static_cast<int>(sx[i + 1] - sx[i]), static_cast<int>(sy[j + 1] - sy[j])};
            SDL_FRect dst{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
            if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
            SDL_RenderCopyF(sdl_, tex, &src, &dst);
        }
}

TTF_Font* Renderer::font(int sizePx, bool bold) {
    // Size and weight share one key: size 24 is 48 when regular and 49 when bold.
    const int key = sizePx * 2 + (bold ? 1 : 0);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const std::string& file = bold ? g_bold : g_regular;
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), sizePx);
    if (!f && !file.empty()) Log::error("cannot open font " + file + ": " + TTF_GetError());
    // A null is stored as well, so a font that cannot be opened is tried and logged once per size
    // and weight, not on each draw.
    fonts_[key] = f;
    return f;
}

Renderer::TextTex* Renderer::textTexture(const std::string& line, int sizePx, bool bold) {
    const std::string key = std::to_string(sizePx) + (bold ? "b:" : "r:") + line;
    auto it = textCache_.find(key);
    if (it != textCache_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* f = font(sizePx, bold);
    if (!f || line.empty()) return nullptr;
    // Rendered white once; colour comes from the texture's colour mod.
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return nullptr;
    TextTex t;
    t.tex = SDL_CreateTextureFromSurface(sdl_, surf);
    t.w = surf->w;
    t.h = surf->h;
    // Only the part holding ink is copied: blending a clear pixel changes nothing, and most of
    // a line's box (above and below the letters, between them) is clear.
    if (surf->format->BytesPerPixel == 4 && surf->format->Amask && SDL_LockSurface(surf) == 0) {
        int x0 = surf->w, y0 = surf->h, x1 = 0, y1 = 0;
        for (int y = 0; y < surf->h; ++y) {
            const auto* row =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surf->pixels) + y * surf->pitch);
            for (int x = 0; x < surf->w; ++x)
                if (row[x] & surf->format->Amask) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y + 1);
                }
        }
        SDL_UnlockSurface(surf);
        if (x1 > x0) {
            t.inkX = x0;
            t.inkY = y0;
            t.inkW = x1 - x0;
            t.inkH = y1 - y0;
        }
    } else {
        t.inkW = t.w;
        t.inkH = t.h;
    }
    t.lastUsed = frame_;
    SDL_FreeSurface(surf);
    if (!t.tex) return nullptr;
    SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    return &(textCache_[key] = t);
}

Vec2 Renderer::measureText(const std::string& text, float sizePx, bool bold) {
    // Rounded as in drawText(), so both pick the same font: 23.6 becomes 24, and sizes below 1
    // become 1.
    const int size = std::max(1, static_cast<int>(std::lround(sizePx)));
    TTF_Font* f = font(size, bold);
    if (!f) return {0, 0};
    float w = 0, h = 0;
    for (auto& l : splitLines(text)) {
        int lw = 0, lh = 0;
        TTF_SizeUTF8(f, l.empty() ? " " : l.c_str(), &lw, &lh);
        w = std::max(w, static_cast<float>(lw));
        // Adds the line step that drawText() uses, not the measured glyph height, so the result
        // matches the drawn block.
        h += static_cast<float>(TTF_FontLineSkip(f));
    }
    return {w, h};
}

void Renderer::drawText(const std::string& text, const Rect& px, float sizePx, Color c, TextAlign align,
                        bool bold) {
    if (recording_) {
        if (text.empty() || c.a <= 0) return;
        recording_->add({.op = DrawList::Op::Text,
                         .rect = px,
                         .color = c,
                         .f0 = sizePx,
                         .text = text,
                         .align = align,
                         .bold = bold});
        return;
    }
    if (text.empty() || c.a <= 0) return;
    const int size = std::max(1, static_cast<int>(std::lround(sizePx)));
    TTF_Font* f = font(size, bold);
    if (!f) return;
    const auto lines = splitLines(text);
    const float skip = static_cast<float>(TTF_FontLineSkip(f));
    float y = px.y + (px.h - skip * static_cast<float>(lines.size())) / 2;
    const SDL_Color s = toSdl(c);
    for (auto& l : lines) {
        if (TextTex* t = textTexture(l, size, bold)) {
            float x = px.x;
            if (align == TextAlign::Center) x = px.x + (px.w - static_cast<float>(t->w)) / 2;
            if (align == TextAlign::Right) x = px.x + px.w - static_cast<float>(t->w);
            SDL_SetTextureColorMod(t->tex, s.r, s.g, s.b);
            SDL_SetTextureAlphaMod(t->tex, s.a);
            if (t->inkW > 0) {
                const SDL_Rect ink{t->inkX, t->inkY, t->inkW, t->inkH};
                const SDL_FRect dst{std::round(x) + static_cast<float>(t->inkX),
                                    std::round(y) + static_cast<float>(t->inkY), static_cast<float>(t->inkW),
                                    static_cast<float>(t->inkH)};
                SDL_RenderCopyF(sdl_, t->tex, &ink, &dst);
            }
        }
        y += skip;
    }
}

void Renderer::pushClip(const Rect& px) {
    if (recording_) {
        recording_->add({.op = DrawList::Op::PushClip, .rect = px});
        return;
    }
    Rect r = px;
    if (!clips_.empty()) {
        const Rect& o = clips_.back();
        const float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        const float x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
        r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    clips_.push_back(r);
    applyClip();
}

void Renderer::popClip() {
    if (recording_) {
        recording_->add({.op = DrawList::Op::PopClip});
        return;
    }
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void Renderer::endFrame() {
    ++frame_;
    // Below 2048 entries nothing is dropped, however old. From there on, lines unused for more
    // than 120 frames go; those still in use stay, even if the cache remains larger.
    if (textCache_.size() < 2048) return;
    for (auto it = textCache_.begin(); it != textCache_.end();) {
        if (frame_ - it->second.lastUsed > 120) {
            SDL_DestroyTexture(it->second.tex);
            it = textCache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vz::platform
