#pragma once
// The popup shown while a pack downloads: the pack's cover and a progress bar from 0 to 1.
// It sits on the node of the popup registered as "DownloadPackDialog". Main thread only.
#include "platform/render/Image.h"
#include "platform/scene/Component.h"

namespace vz::platform {
class ProgressBar;
class UIImage;
class UIPopup;
}  // namespace vz::platform

namespace vz {

class DownloadPackDialog : public platform::Component {
public:
    static constexpr const char* kClassName = "DownloadPackDialog";

    platform::ProgressBar* progressor = nullptr;
    platform::UIImage* coverImage = nullptr;
    platform::UIPopup* uiPopup = nullptr;

    // Clamped to 0..1.
    void setProgress(float value);
    float progress() const;
    void setCover(const platform::ImagePtr& cover);
    platform::ImagePtr cover() const;
    // At once, no animation.
    void showNow();
    void hideNow();
    bool isShown() const;

    void awake() override;
};

}  // namespace vz
