#pragma once
// The menu of a My tracks row: share the file, rename the track, delete it (after asking,
// DeleteTrackConfirmDialog).
// Its buttons are bound while it is shown. Main thread only.
#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class UIPopup;
}  // namespace vz::platform

namespace vz::wdgt {

class MyTrackWidget;

class TrackPopupDialog : public platform::Component {
public:
    using SaveAction = std::function<void(const std::string&)>;

    platform::UIPopup* uiPopup = nullptr;  // null: the popup on this node
    platform::Button* shareButton = nullptr;
    platform::Button* renameButton = nullptr;
    platform::Button* deleteButton = nullptr;
    // Opens the track name dialog with a save action and the current name.
    std::function<void(SaveAction, const std::string& currentName)> showNameDialog;

    MyTrackWidget* trackWidget() const { return _trackWidget; }
    void setTrackWidget(MyTrackWidget* w) { _trackWidget = w; }
    void showFor(MyTrackWidget* w);

    void share();
    void rename();
    void remove();

    void awake() override;
    void onEnable() override;

private:
    void hide();

    MyTrackWidget* _trackWidget = nullptr;
};

}  // namespace vz::wdgt
