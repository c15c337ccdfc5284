#include "packs/DownloadPackDialog.h"

#include "platform/core/Log.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/UIPopup.h"

namespace vz {

void DownloadPackDialog::awake() {
    if (!uiPopup) uiPopup = node().getComponent<platform::UIPopup>();
    if (!uiPopup) platform::Log::error("DownloadPackDialog: no popup on its node");
}

void DownloadPackDialog::setProgress(float value) {
    if (progressor) progressor->setValue(value);
}

float DownloadPackDialog::progress() const { return progressor ? progressor->value() : 0.0f; }

void DownloadPackDialog::setCover(const platform::ImagePtr& cover) {
    if (coverImage) coverImage->image = cover;
}

platform::ImagePtr DownloadPackDialog::cover() const { return coverImage ? coverImage->image : nullptr; }

void DownloadPackDialog::showNow() {
    cancelRequested_ = false;
    if (uiPopup) uiPopup->show(true);
}

void DownloadPackDialog::hideNow() {
    if (uiPopup) uiPopup->hide(true);
}

bool DownloadPackDialog::isShown() const { return uiPopup && uiPopup->isVisible(); }

}  // namespace vz
