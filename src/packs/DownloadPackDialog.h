#pragma once
// The popup shown while a pack downloads: the pack's cover, a progress bar from 0 to 1 with the
// download's size beside its percentage, and a Cancel button that asks the opener to stop the
// download.
// It sits on the node of the popup registered as "DownloadPackDialog". Main thread only.
#include <cstdint>
#include <string>

#include "platform/render/Image.h"
#include "platform/scene/Component.h"

namespace vz::platform {
class ProgressBar;
class UIImage;
class UIText;
class UIPopup;
}  // namespace vz::platform

namespace vz {

class DownloadPackDialog : public platform::Component {
public:
    static constexpr const char* kClassName = "DownloadPackDialog";

    platform::ProgressBar* progressor = nullptr;
    platform::UIImage* coverImage = nullptr;
    platform::UIText* sizeLabel = nullptr;
    platform::UIPopup* uiPopup = nullptr;

    // Clamped to 0..1.
    void setProgress(float value);
    float progress() const;
    void setCover(const platform::ImagePtr& cover);
    // What is to be downloaded, e.g. "of 4.9 MB"; 0 or less shows nothing.
    void setDownloadSize(int64_t bytes);
    // "4.9 MB", "820 KB", "12 bytes".
    static std::string sizeText(int64_t bytes);
    platform::ImagePtr cover() const;
    // At once, no animation. Showing clears an earlier cancel request.
    void showNow();
    void hideNow();
    bool isShown() const;
    // The Cancel button: the download that the dialog shows is to stop.
    void requestCancel() { cancelRequested_ = true; }
    bool cancelRequested() const { return cancelRequested_; }

    void awake() override;

private:
    bool cancelRequested_ = false;
};

}  // namespace vz
