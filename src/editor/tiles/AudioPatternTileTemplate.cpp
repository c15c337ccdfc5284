/*
 * Builds a tile's node tree and chooses its colours. The root carries the touch components and the
 * presenter, one child carries the bar with its collider, glow and labels, and another the play
 * marker. instantiate() links the parts to the presenter before the tree is woken. Later the
 * presenter's refresh() asks colorFor() for the fill and labelColorOn() for the text on it,
 * replacing the label colour set at creation.
 */
#include "editor/tiles/AudioPatternTileTemplate.h"

#include <functional>
#include <string>

#include "appcore/Constants.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/tiles/TileBar.h"
#include "editor/tiles/TileLabel.h"
#include "editor/tiles/TilePlayGlow.h"
#include "platform/grid/BoxCollider2D.h"
#include "platform/input/DragFollow.h"
#include "platform/input/Selectable.h"
#include "platform/render/Contrast.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
// Calm, distinct hues for groups without a colour of their own.
const Color kGroupPalette[] = {
    Color::rgba8(78, 142, 247),  Color::rgba8(246, 166, 59),  Color::rgba8(96, 196, 124),
    Color::rgba8(178, 110, 240), Color::rgba8(62, 192, 200),  Color::rgba8(236, 212, 76),
    Color::rgba8(240, 120, 72),  Color::rgba8(130, 150, 250),
};
}  // namespace

Color AudioPatternTileTemplate::colorFor(const Packs::AudioPatternSO& pattern) const {
    // The order matters: the voice mark wins over groupColor, and the palette serves when
    // groupColor is unset or returns nothing.
    if (pattern.patternMark == Constants::TAG_VOICE) return voiceColor;
    if (groupColor)
        if (auto c = groupColor(pattern)) return *c;
    // Equal names hash alike within one run of the program, though the standard does not promise
    // the same value in another run. With eight entries, a hash of 21 picks index 5.
    const size_t h = std::hash<std::string>{}(pattern.groupName);
    return kGroupPalette[h % (sizeof(kGroupPalette) / sizeof(kGroupPalette[0]))];
}

// The palette has static storage, so the span stays valid after the call.
std::span<const Color> AudioPatternTileTemplate::fallbackPalette() { return kGroupPalette; }

Color AudioPatternTileTemplate::labelColorOn(Color fill) const {
    return Contrast::readableOn(fill, textColor, darkTextColor);
}

AudioPatternTilePresenter05f* AudioPatternTileTemplate::instantiate(Vec3 p, Node* parent) const {
    // Built inactive and woken at the end, as an instantiated template is.
    Node* tile = Node::create("AudioPatternTilePresenter05f", parent);
    tile->setActive(false);
    tile->setWorldPosition(p);

    Node* bar = Node::create("tileImage", tile);
    // Half a cell left of the tile's centre: with cellWidth 1 and the tile at x 4.5, the bar
    // starts at 4.0. Its origin is its left end, so a longer loop extends to the right.
    bar->position = {-cellWidth / 2, 0, 0};
    auto* image = bar->addComponent<TileBar>();
    image->borders = spriteBorders;
    auto* collider = bar->addComponent<BoxCollider2D>();
    // Between the bar and its labels: the light while the song plays through the tile.
    auto* glow = bar->addComponent<TilePlayGlow>();
    glow->bar = image;

    // Labels after the bar on the same node: drawn over it.
    auto* numberText = bar->addComponent<TileLabel>();
    numberText->offset = {0.23f, 0.25f};
    numberText->fontSize = numberFontSize;
    numberText->box = {0.4f, 0.34f};
    numberText->color = textColor;

    auto* nameText = bar->addComponent<TileLabel>();
    // Starting values for a bar 1 wide; refresh() later sets box.x to the real width and offset.x
    // to half of it.
    nameText->offset = {0.5f, -0.08f};
    nameText->fontSize = nameFontSize;
    nameText->box = {1, 0.5f};
    nameText->bold = true;
    nameText->color = textColor;

    // The play marker: three level bars reaching left from its origin, shown while previewing.
    Node* marker = Node::create("playAnimIndicatorGO", tile);
    marker->order = 2;
    marker->setActive(false);
    SpriteRenderer* levels[3];
    for (int i = 0; i < 3; ++i) {
        Node* lvl = Node::create("indicator" + std::to_string(i + 1), marker);
        // The bars stand at x -0.36, -0.27 and -0.18; each is 0.06 wide, which leaves gaps of
        // 0.03.
        lvl->position = {-0.36f + 0.09f * i, -0.05f, 0};
        lvl->order = 2;
        auto* s = lvl->addComponent<SpriteRenderer>();
        s->size = {0.06f, 0.2f};
        s->color = markerColor;
        levels[i] = s;
    }

    tile->addComponent<Selectable>();
    auto* drag = tile->addComponent<DragFollow>();
    // Off until renderDraggable() enables it, so that an ordinary touch does not pull the tile
    // along.
    drag->setEnabled(false);
    auto* presenter = tile->addComponent<AudioPatternTilePresenter05f>();
    presenter->tileImage = image;
    glow->tile = presenter;
    presenter->patternCollider = collider;
    presenter->patternNumberLabel = numberText;
    presenter->patternNameLabel = nameText;
    presenter->playAnimIndicatorGO = marker;
    presenter->indicator1 = levels[0];
    presenter->indicator2 = levels[1];
    presenter->indicator3 = levels[2];
    // With no pattern yet, this gives the tile its one-second width and blank labels.
    presenter->refresh(0);
    // Woken last because the presenter's onEnable() looks up the Selectable and DragFollow added
    // above and subscribes to touches.
    tile->setActive(true);
    return presenter;
}

}  // namespace orlenti::Vesmira::comp::TrackList
