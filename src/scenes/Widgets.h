#pragma once
// Small builders for the scene code: labels, panels, buttons, spinners, dialogs.
#include <string>

#include "platform/core/Math.h"

namespace vz::platform {
class Node;
class Button;
}  // namespace vz::platform

namespace vz::scenes {

class Widgets {
public:
    static platform::Node* label(platform::Node* parent, const std::string& name, const std::string& text, float size,
                                 platform::Color color, bool bold = false);
    static platform::Node* panel(platform::Node* parent, const std::string& name, platform::Color color,
                                 float cornerRadius = 0);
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
