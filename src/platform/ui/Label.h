#pragma once
// A text label that fits its rectangle: long text wraps at spaces onto further lines (up to
// `maxLines`), and what still does not fit ends in an ellipsis "…". Breaks fall on code point
// boundaries only. With `minFontSize` set, a word wider than the box is never broken: the label is
// drawn smaller, down to that size, until its widest word fits. Main thread only.
#include <string>

#include "platform/render/UIText.h"

namespace vz::platform {

class Label : public UIText {
public:
    bool wrap = true;
    // 0: as many lines as the height allows.
    int maxLines = 0;
    bool ellipsis = true;
    // Canvas units; 0: a word wider than the box is broken between code points. Otherwise the
    // whole label shrinks (never below this) until its widest word fits and its lines (up to
    // maxLines) fit the height; a word that does not fit even then ends in an ellipsis.
    float minFontSize = 0;
    // Lines from the top of the box down (a body under a heading) instead of centred in it.
    bool alignTop = false;

    // The lines drawn for the last layout (joined by '\n'); tests and the dump read it.
    const std::string& laidOutText() const { return laidOut_; }
    // The size the last layout drew at, in pixels (fontSize on screen, or smaller to fit a word).
    float laidOutSizePx() const { return laidOutSize_; }
    // Lays `text` out for a box `widthPx` wide and `heightPx` high at `sizePx` (pixels).
    std::string layout(Renderer& r, float widthPx, float heightPx, float sizePx) const;
    // The size (pixels, at most `sizePx`, at least `minPx`) at which every word of `text` fits
    // `widthPx` and its lines `heightPx`; `minPx` when none does.
    float fittingSize(Renderer& r, float widthPx, float heightPx, float sizePx, float minPx) const;

    void draw(Renderer& r, const DrawContext& ctx) override;

protected:
    const std::string& drawnText() const override { return laidOut_; }

private:
    std::string laidOut_;
    std::string cacheKey_;
    float laidOutSize_ = 0;
    float laidOutHeight_ = 0;  // pixels
};

}  // namespace vz::platform
