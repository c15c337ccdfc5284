#pragma once
// Asks before a track of My tracks is deleted: its MP3 and record cannot be brought back (the
// undo of the editor covers the grid only). Delete deletes file and record; Cancel, or a tap on
// the scrim, keeps both. Main thread only.
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class UIPopup;
}  // namespace vz::platform

namespace vz::wdgt {

class MyTrackWidget;

class DeleteTrackConfirmDialog : public platform::Component {
public:
    static constexpr const char* kClassName = "DeleteTrackConfirmDialog";
    static constexpr const char* TITLE = "Delete this track?";
    static constexpr const char* TEXT = "Its MP3 file is deleted too. This cannot be undone.";

    platform::UIPopup* uiPopup = nullptr;  // null: the popup on this node
    platform::Button* deleteButton = nullptr;
    platform::Button* cancelButton = nullptr;

    // Asks about `w`'s track.
    void showFor(MyTrackWidget* w);
    MyTrackWidget* trackWidget() const { return trackWidget_; }
    void confirm();
    void cancel();

    void awake() override;
    void onEnable() override;

private:
    MyTrackWidget* trackWidget_ = nullptr;
};

}  // namespace vz::wdgt
