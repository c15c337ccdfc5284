#pragma once
// A text label that fits its rectangle: long text wraps at spaces onto further lines (up to
// `maxLines`), and what still does not fit ends in an ellipsis "…". Breaks fall on code point
// boundaries only. Main thread only.
#include <string>

#include "platform/render/UIText.h"

namespace vz::platform {

class Label : public UIText {
public:
    bool wrap = true;
    // 0: as many lines as the height allows.
    int maxLines = 0;
    bool ellipsis = true;

    // The lines drawn for the last layout (joined by '\n'); tests and the dump read it.
    const std::string& laidOutText() const { return laidOut_; }
    // Lays `text` out for a box `widthPx` wide and `heightPx` high at `sizePx` (pixels).
    std::string layout(Renderer& r, float widthPx, float heightPx, float sizePx) const;

    void draw(Renderer& r, const DrawContext& ctx) override;

private:
    std::string laidOut_;
    std::string cacheKey_;
};

}  // namespace vz::platform
