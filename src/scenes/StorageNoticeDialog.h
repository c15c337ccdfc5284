#pragma once
// The dialog that tells the user the database refused something (a change not saved, a
// composition that cannot be opened, a database moved aside): it listens to StorageNotice and
// shows its title and text over the screen until OK is pressed. Main thread only.
#include <string>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Label;
class Node;
class UIText;
}  // namespace vz::platform

namespace vz::scenes {

class StorageNoticeDialog : public platform::Component {
public:
    static constexpr const char* POPUP_NAME = "StorageNoticeDialog";

    platform::UIText* title = nullptr;
    platform::Label* body = nullptr;

    // Adds the popup under `popups`, with this component on its root; returns the component.
    static StorageNoticeDialog* build(platform::Node* popups);

    void show(const std::string& titleText, const std::string& bodyText);
};

}  // namespace vz::scenes
