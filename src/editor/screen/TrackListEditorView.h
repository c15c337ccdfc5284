#pragma once
// The grid editor view: when it comes up the app's curtains take its colours and the grid plays
// without looping until the user turns the loop on.
#include <functional>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace vz::comp {

class TrackListEditorView : public platform::Component {
public:
    platform::Color topCurtainColor{0.1f, 0.1f, 0.13f, 1};
    platform::Color bottomCurtainColor{0.1f, 0.1f, 0.13f, 1};
    // Switches the grid's loop playback (the transport's setDirectorLoop); null: nothing.
    std::function<void(bool loop)> setDirectorLoop;

    void onEnable() override;
};

}  // namespace vz::comp
