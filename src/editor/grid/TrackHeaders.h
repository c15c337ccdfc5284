#pragma once
// The track headers, one per grid row ("TrackHeader N", N the row), in a column of their own at
// the left edge of the screen: the grid's view rests right of that column (GridCamera's left
// margin), so no header covers a tile and a touch on the grid's first column reaches the grid.
// They are kept beside their rows as the view moves up and down and hidden where the row is
// behind the bars. Each shows its row's state: "S" soloed, "M" muted, dimmed while the row is
// silent. A tap opens the row's mix popup. Main thread only.
#include <array>
#include <string>

#include "appcore/Constants.h"
#include "editor/grid/GridMix.h"
#include "platform/scene/Component.h"

namespace vz::platform {
class Button;
class Node;
class UIText;
class UIImage;
}  // namespace vz::platform

namespace orlenti::Vesmira::comp::TrackList {

class TrackList;
class TrackMixPopup;

class TrackHeaders : public vz::platform::Component {
public:
    static constexpr int ROWS = Constants::TRACK_ROWS_COUNT;

    // The headers of `grid`'s rows; a tap opens `popup` for the row.
    TrackHeaders(TrackList& grid, TrackMixPopup& popup) : grid_(grid), popup_(popup) {}

    struct Header {
        vz::platform::Node* node = nullptr;
        vz::platform::Button* button = nullptr;
        vz::platform::UIText* state = nullptr;
        vz::platform::UIImage* background = nullptr;
    };
    // Scene wiring: entry r is row r's header (anchored at the column's bottom left; its y is
    // set here).
    std::array<Header, ROWS> headers{};

    // The state text of a row's settings.
    static std::string stateText(const GridMix::Setting& s);

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    void render(int row);
    TrackList& grid_;
    TrackMixPopup& popup_;
    bool rendered_ = false;
};

}  // namespace orlenti::Vesmira::comp::TrackList
