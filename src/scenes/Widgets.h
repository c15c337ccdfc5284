#pragma once
// Small builders for the scene code: labels, panels, buttons, spinners, dialogs.
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/scene/RectTransform.h"
#include "scenes/TextStyle.h"

namespace vz::platform {
class Node;
class Button;
class Label;
}  // namespace vz::platform

namespace vz::scenes {

class Widgets {
public:
    static platform::Node* label(platform::Node* parent, const std::string& name, const std::string& text,
                                 float size, platform::Color color, bool bold = false);
    static platform::Node* panel(platform::Node* parent, const std::string& name, platform::Color color,
                                 float cornerRadius = 0);
    // An image that lets touches through (icons, covers, decorations), placed at `r`.
    static platform::Node* image(platform::Node* parent, const std::string& name,
                                 const platform::RectTransform& r, platform::ImagePtr img,
                                 platform::Color color = {1, 1, 1, 1});
    // A label fitted to its box (wrapped onto `lines` lines, an ellipsis past them), placed at `r`.
    static platform::Label* text(platform::Node* parent, const std::string& name,
                                 const platform::RectTransform& r, const std::string& text,
                                 const TextStyle& style);
    static platform::Label* text(platform::Node* parent, const std::string& name,
                                 const platform::RectTransform& r, const std::string& text, float size,
                                 platform::Color color, bool bold = false,
                                 platform::TextAlign align = platform::TextAlign::Left, int lines = 1);
    // The smallest touch a control takes each way: 48 dp, in canvas units at 1080 wide.
    static constexpr float kMinTouch = 144;
    // Gives `control` (a button drawn smaller than a finger) an invisible touch area of at least
    // kMinTouch each way, centred on it; its drawing stays as it is.
    static void touchArea(platform::Node* control);
    // Where `control` takes touches: its rectangle and its touch area's, together.
    static platform::Rect touchRect(const platform::Node& control);
    static platform::Node* spinner(platform::Node* parent, const std::string& name, int sizePx);
    // A rounded button with a centred label; returns its node (Button component on it).
    static platform::Node* button(platform::Node* parent, const std::string& name, const std::string& text,
                                  platform::Color color, float fontSize = 44);
    // A modal dialog: scrim over the screen, a card with a title and a text, registered as a popup
    // named `name`. Returns the card; add buttons to it.
    static platform::Node* dialog(platform::Node* canvas, const std::string& name, const std::string& title,
                                  const std::string& text, float cardHeight = 560);
};

}  // namespace vz::scenes
