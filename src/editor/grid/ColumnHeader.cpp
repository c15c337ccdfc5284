/*
 * Gives the header's height as its background's size times the node's vertical world scale, or 0
 * when there is no background.
 */
#include "editor/grid/ColumnHeader.h"

#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

float ColumnHeader::backgroundHeight() const {
    return backgroundImage ? backgroundImage->size.y * backgroundImage->node().worldScale().y : 0;
}

}  // namespace orlenti::Vesmira::comp::TrackList
