#pragma once
// Immediate drawing on an SDL renderer, in screen pixels (y down). The backends own the
// SDL_Renderer; draw components call these from the render pass. Main thread only.
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/Math.h"
#include "platform/render/Image.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Color;
struct SDL_Rect;
typedef struct _TTF_Font TTF_Font;

namespace vz::platform {

enum class TextAlign { Left, Center, Right };

// Borders (pixels of the source image) kept unscaled when a sliced sprite is stretched.
struct SliceBorders {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
    bool operator==(const SliceBorders&) const = default;
};

class DrawList;

class Renderer {
public:
    explicit Renderer(SDL_Renderer* sdl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer drawing the current frame (set by the backend).
    static Renderer* current();
    static void setCurrent(Renderer* r);

    SDL_Renderer* sdl() const { return sdl_; }
    int width() const { return w_; }
    int height() const { return h_; }
    // Draws into this part of the output only (pixels), e.g. a phone-shaped part of a wider
    // window; width() and height() become its size and every position is relative to it. The
    // rest of the output (the bars) is cleared black by clear().
    void setViewport(int x, int y, int w, int h);

    void clear(Color c);
    void fillRect(const Rect& px, Color c);
    void fillRoundedRect(const Rect& px, float radius, Color c);
    void strokeRect(const Rect& px, float thickness, Color c);
    void line(Vec2 a, Vec2 b, float thickness, Color c);
    void fillCircle(Vec2 centre, float radius, Color c);
    // Image stretched into `px` with its corners rounded (anti-aliased, as fillRoundedRect).
    void drawRoundedImage(Image& img, const Rect& px, float radius, Color tint = {});
    // Image stretched into `px` (sliced when borders are given), tinted by `tint`, rotated about its centre.
    void drawImage(Image& img, const Rect& px, Color tint = {}, float rotationDeg = 0,
                   SliceBorders borders = {}, float borderScale = 1);
    // Text in a box; `sizePx` is the font's pixel height. Lines split at '\n'.
    void drawText(const std::string& text, const Rect& px, float sizePx, Color c,
                  TextAlign align = TextAlign::Center, bool bold = false);
    // Pixel width and height of `text` at `sizePx`.
    Vec2 measureText(const std::string& text, float sizePx, bool bold = false);

    // Clip drawing to a pixel rectangle (scroll areas); nested clips intersect.
    void pushClip(const Rect& px);
    void popClip();

    // While a list is given, the drawing calls above are added to it instead of drawn (measuring
    // still works); null draws again. The engine records each frame and draws it only when it
    // differs from the last one drawn.
    void record(DrawList* list) { recording_ = list; }
    bool recording() const { return recording_ != nullptr; }

    // Opaque plain rounded rectangles are drawn in parts that give the same pixels faster; off,
    // as one mesh (to compare the two).
    void setSplitFills(bool on) { splitFills_ = on; }

    // Regular and bold font files; set once by the app (assets/fonts).
    static void setFontFiles(const std::string& regular, const std::string& bold);
    // Number of cached text textures (for tests and the bench).
    size_t textCacheSize() const { return textCache_.size(); }
    // Drops text textures not used for a while; the backend calls it once per frame.
    void endFrame();

private:
    // A rounded rectangle with a feathered edge, of colour `s`, textured when `tex` is given.
    void fillRounded(const Rect& px, float radius, SDL_Color s, SDL_Texture* tex);
    // Clips to `band` within the current clip; false when nothing of it shows.
    bool clipWithin(const SDL_Rect& band);
    // Sets the SDL clip back to the top of the clip stack (none when it is empty).
    void applyClip();
    TTF_Font* font(int sizePx, bool bold);
    struct TextTex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        int inkX = 0, inkY = 0, inkW = 0, inkH = 0;  // the part of the texture that is not clear
        uint64_t lastUsed = 0;
    };
    TextTex* textTexture(const std::string& line, int sizePx, bool bold);

    SDL_Renderer* sdl_;
    int w_ = 0, h_ = 0;
    float geometryBias_ = 0;  // added to geometry positions (see the constructor)
    std::unordered_map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, TextTex> textCache_;
    std::list<Rect> clips_;
    uint64_t frame_ = 0;
    DrawList* recording_ = nullptr;
    bool splitFills_ = true;
};

}  // namespace vz::platform
