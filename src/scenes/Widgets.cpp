#include "scenes/Widgets.h"

#include <algorithm>

#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UIPopup.h"
#include "scenes/Art.h"
#include "scenes/Theme.h"

namespace vz::scenes {

using namespace platform;

Node* Widgets::label(Node* parent, const std::string& name, const std::string& text, float size, Color color,
                     bool bold) {
    Node* n = Node::createUI(name, parent);
    auto* t = n->addComponent<UIText>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    return n;
}

// The image is left open to touches, which dialog() relies on for its scrim; callers that want a
// purely decorative panel turn raycastTarget off.
Node* Widgets::panel(Node* parent, const std::string& name, Color color, float cornerRadius) {
    Node* n = Node::createUI(name, parent);
    auto* img = n->addComponent<UIImage>();
    img->color = color;
    img->cornerRadius = cornerRadius;
    return n;
}

Node* Widgets::image(Node* parent, const std::string& name, const RectTransform& r, ImagePtr img,
                     Color color) {
    Node* n = Node::createUI(name, parent);
    n->rect = r;
    auto* i = n->addComponent<UIImage>();
    i->image = std::move(img);
    i->color = color;
    // An icon laid over a button must not take the button's press.
    i->raycastTarget = false;
    return n;
}

Label* Widgets::text(Node* parent, const std::string& name, const RectTransform& r, const std::string& text,
                     const TextStyle& style) {
    Node* n = Node::createUI(name, parent);
    n->rect = r;
    auto* l = n->addComponent<Label>();
    l->text = text;
    l->fontSize = style.size;
    l->color = style.color;
    l->bold = style.bold;
    l->align = style.align;
    l->maxLines = style.lines;
    l->minFontSize = style.minSize;
    l->alignTop = style.top;
    return l;
}

// Passes no minSize, so it stays 0 and a word wider than the box is broken rather than shrunk.
Label* Widgets::text(Node* parent, const std::string& name, const RectTransform& r, const std::string& text,
                     float size, Color color, bool bold, TextAlign align, int lines) {
    return Widgets::text(
        parent, name, r, text,
        TextStyle{.size = size, .color = color, .bold = bold, .align = align, .lines = lines});
}

// Call this after the control has its final rect: the size is read once and does not follow later
// changes. Each side is raised on its own, so a control that is wide enough but too low gets an
// area of its own width and kMinTouch high.
void Widgets::touchArea(Node* control) {
    const Rect r = control->worldRect();
    if (r.w >= kMinTouch && r.h >= kMinTouch) return;
    Node* area = Node::createUI("TouchArea", control);
    area->setSiblingIndex(0);  // under the control's own parts, which keep their touches
    area->rect =
        RectTransform::at({0.5f, 0.5f}, {0, 0}, {std::max(r.w, kMinTouch), std::max(r.h, kMinTouch)});
    auto* img = area->addComponent<UIImage>();
    // Fully transparent, yet still a touch target, because raycastTarget is not turned off.
    img->color = {0, 0, 0, 0};
}

// Returns the smallest rect around both the control and its touch area. A control spanning 0 to 40
// on each axis with an area from -20 to 60 gives {-20, -20, 80, 80}. Without an area it is the
// control's own rect.
Rect Widgets::touchRect(const Node& control) {
    Rect r = control.worldRect();
    if (const Node* area = control.findChild("TouchArea")) {
        const Rect a = area->worldRect();
        const float x0 = std::min(r.xMin(), a.xMin()), y0 = std::min(r.yMin(), a.yMin());
        const float x1 = std::max(r.xMin() + r.w, a.xMin() + a.w),
                    y1 = std::max(r.yMin() + r.h, a.yMin() + a.h);
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    return r;
}

// `sizePx` is the size of the drawn ring alone; the node's size still has to be set.
Node* Widgets::spinner(Node* parent, const std::string& name, int sizePx) {
    Node* n = Node::createUI(name, parent);
    auto* img = n->addComponent<UIImage>();
    img->image = Art::spinnerRing(sizePx);
    img->color = Theme::accent;
    img->raycastTarget = false;
    return n;
}

Node* Widgets::button(Node* parent, const std::string& name, const std::string& text, Color color,
                      float fontSize) {
    Node* n = panel(parent, name, color, 36);
    n->addComponent<Button>();
    Node* l = label(n, "Label", text, fontSize, Theme::text, true);
    l->rect = RectTransform::stretch();
    return n;
}

Node* Widgets::dialog(Node* canvas, const std::string& name, const std::string& title,
                      const std::string& text, float cardHeight) {
    Node* root = panel(canvas, name, Theme::scrim);  // the scrim takes every touch behind the card
    root->rect = RectTransform::stretch();
    Node* card = panel(root, "Card", Theme::panelLight, 48);
    card->rect = RectTransform::at({0.5f, 0.5f}, {0, 0}, {900, cardHeight});
    Node* t = label(card, "Title", title, 60, Theme::text, true);
    t->rect = RectTransform::at({0.5f, 1}, {0, -70}, {820, 100});
    t->rect.pivot = {0.5f, 0.5f};
    // Wrapped within the card, from under the title down (the buttons sit at the bottom).
    Widgets::text(card, "Text", RectTransform::stretch(50, 170, 50, 140), text,
                  {.size = 40, .color = Theme::textDim, .align = TextAlign::Center, .lines = 0, .top = true});
    root->addComponent<UIPopup>("Popup", name);
    return card;
}

}  // namespace vz::scenes
