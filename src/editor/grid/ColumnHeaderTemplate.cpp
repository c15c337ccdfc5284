/*
 * Builds a header from code as a root node with two children, a background sprite and a label, and
 * wires both into the ColumnHeader component. The caller gets the component and reaches the node
 * through it.
 */
#include "editor/grid/ColumnHeaderTemplate.h"

#include "editor/grid/ColumnHeader.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

ColumnHeader* ColumnHeaderTemplate::instantiate(Vec3 p, Node* parent, const std::string& text) const {
    Node* n = Node::create("ColumnHeader", parent);
    n->setWorldPosition(p);
    n->layer = "Patterns";
    n->order = 10;
    Node* bg = Node::create("backgroundImage", n);
    bg->layer = "Patterns";
    bg->order = 10;
    auto* sprite = bg->addComponent<SpriteRenderer>();
    sprite->size = size;
    sprite->color = background;
    Node* lbl = Node::create("label", n);
    // One order above the background on the same layer, so the number is drawn over the bar.
    lbl->layer = "Patterns";
    lbl->order = 11;
    auto* tm = lbl->addComponent<TextMesh>();
    tm->text = text;
    tm->fontSize = fontSize;
    // The text box equals the background's size, so the label is laid out within the bar.
    tm->box = size;
    tm->color = textColor;
    auto* header = n->addComponent<ColumnHeader>();
    header->label = tm;
    header->backgroundImage = sprite;
    return header;
}

}  // namespace orlenti::Vesmira::comp::TrackList
