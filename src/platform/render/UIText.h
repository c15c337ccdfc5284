#pragma once
// UI label in its node's rectangle.
#include <string>

#include "platform/render/Drawable.h"
#include "platform/render/Renderer.h"

namespace vz::platform {

class UIText : public Drawable {
public:
    std::string text;
    float fontSize = 40;  // canvas units
    TextAlign align = TextAlign::Center;
    bool bold = false;

    void draw(Renderer& r, const DrawContext& ctx) override;
    // Where the last draw put its text's lines (canvas units, y up): their widest line's width
    // and their height, placed as drawText places them; empty before the first draw. Text that
    // runs past the node's rectangle shows here (layout checks read it).
    Rect drawnTextRect(Renderer& r) const;

protected:
    // The text as the last draw laid it out (a Label's wrapped lines).
    virtual const std::string& drawnText() const { return text; }
    void noteDrawn(const Rect& px, float sizePx, const DrawContext& ctx);

private:
    Rect drawnPx_{};
    float drawnSizePx_ = 0, drawnScale_ = 1;
    int drawnScreenH_ = 0;
};

}  // namespace vz::platform
