/*
 * Passes download state to the popup's widgets; a setter whose widget is not wired does nothing.
 * Cancelling is only a flag: the opener has to poll cancelRequested while it downloads, and
 * showNow clears the flag for the next download.
 */
#include "packs/DownloadPackDialog.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/UIPopup.h"

namespace vz {

void DownloadPackDialog::awake() {
    // A popup assigned beforehand is kept; the node is searched only when there is none.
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

void DownloadPackDialog::setDownloadSize(int64_t bytes) {
    if (sizeLabel) sizeLabel->text = bytes > 0 ? "of " + sizeText(bytes) : "";
}

// Units are decimal. 4,900,000 gives "4.9 MB"; 819,600 gives (819,600 + 500) / 1000 = 820, so "820
// KB", the added 500 rounding to the nearest thousand.
std::string DownloadPackDialog::sizeText(int64_t bytes) {
    char buf[32];
    if (bytes >= 1000 * 1000)
        std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / 1e6);
    else if (bytes >= 1000)
        std::snprintf(buf, sizeof buf, "%lld KB", static_cast<long long>((bytes + 500) / 1000));
    else
        std::snprintf(buf, sizeof buf, "%lld bytes", static_cast<long long>(bytes));
    return buf;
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
