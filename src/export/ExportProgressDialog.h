#pragma once
// Shown while the high-quality export plays: its progress from 0 to 1 and a cancel button.
// Cancel runs the stored action with the stored track list and hides the dialog at once. Sits on
// the popup "ExportProgressDialog". Main thread only.
#include <functional>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class ProgressBar;
class UIPopup;
}  // namespace vz::platform
namespace orlenti::Vesmira::comp::TrackList {
class TrackList;
}

namespace vz {

class ExportProgressDialog : public platform::Component {
public:
    static constexpr const char* kClassName = "ExportProgressDialog";
    using CancelAction = std::function<void(orlenti::Vesmira::comp::TrackList::TrackList&)>;

    platform::UIPopup* uiPopup = nullptr;
    platform::ProgressBar* progressor = nullptr;
    platform::Button* cancelButton = nullptr;

    void configure(CancelAction cancelAction, orlenti::Vesmira::comp::TrackList::TrackList* tracklist);
    float progress() const;
    void progress(float value);
    void cancel();
    void show();
    void hide();
    bool isShown() const;

    void awake() override;
    void onEnable() override;

private:
    CancelAction _cancelAction;
    orlenti::Vesmira::comp::TrackList::TrackList* _tracklist = nullptr;
    float value_ = 0;
};

}  // namespace vz
