#include "export/mytracks/MyTrackWidget.h"

#include <filesystem>
#include <system_error>

#include "appcore/Constants.h"
#include "editor/screen/TwoStateButtonMB.h"
#include "editor/transport/TimeIndicator.h"
#include "export/mytracks/TrackFiles.h"
#include "packs/Accent.h"
#include "platform/audio/StreamingClip.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Utf8.h"

namespace vz::wdgt {

using platform::NextFrame;

// The same stream is returned again as long as it is untouched, so asking twice before playing
// opens the file once.
std::shared_ptr<platform::StreamingClip> TrackAudio::freshStream() {
    // A stream that has begun (or was cancelled by a stop) cannot start over.
    if (!stream || stream->isCancelled() || stream->framesPlayed().count() > 0 || stream->inputComplete())
        stream = platform::StreamingClip::openFile(path);
    return stream;
}

void MyTrackWidget::setExportition(const orm::Exportition& e) {
    _exportition = e;
    hasExportition_ = true;
    // A stored name is shown as long as a new one can be typed, whatever the record holds.
    if (trackNameLabel)
        trackNameLabel->text =
            platform::Utf8::shortened(e.displayName, orlenti::Vesmira::Constants::TRACK_NAME_MAX_LENGTH);
    if (stemsLabel) stemsLabel->node().setActive(TrackFiles::stemsFolderOf(e.fileName).has_value());
}

bool MyTrackWidget::isPlayingState() const { return playButton && playButton->state; }

void MyTrackWidget::start() { startRoutine(startRoutine_()); }

// The row may start before its owner has bound a record, so it waits frame by frame. Loading comes
// before rendering because the time shown depends on whether the audio was found.
platform::Routine MyTrackWidget::startRoutine_() {
    while (!hasExportition_) co_await NextFrame{};
    loadAudio();
    renderPlayButton();
}

void MyTrackWidget::onEnable() {
    if (playButton && playButton->selfButton)
        whileEnabled(playButton->selfButton->onClick.connect([this] { playOrPause(); }));
    if (moreButton) whileEnabled(moreButton->onClick.connect([this] { showMoreDialog(); }));
}

void MyTrackWidget::playOrPause() {
    if (playPreviewAction) playPreviewAction(this);
}

void MyTrackWidget::showMoreDialog() {
    if (accent) accent->hide();
    if (showMenuAction) showMenuAction(this);
}

void MyTrackWidget::renderPlayButton() {
    if (playButton) playButton->setOff();
    if (progressTargetImage) progressTargetImage->fillAmount = 0;
    // At rest the indicator shows the track's full length, or 0 when its file is missing.
    if (timeIndicator) timeIndicator->setTime(audioClip ? _exportition.clipLength : 0);
}

void MyTrackWidget::renderStopButton() {
    if (playButton) playButton->setOn();
}

std::optional<std::string> MyTrackWidget::getExternalAudioAbsFileName() const {
    return TrackFiles::pathOf(_exportition.fileName);
}

void MyTrackWidget::rename(const std::string& newDisplayName) {
    if (renameAction) renameAction(this, newDisplayName);
}

void MyTrackWidget::remove() {
    if (deleteAction) deleteAction(this);
}

bool MyTrackWidget::loadAudio() {
    const auto path = getExternalAudioAbsFileName();
    std::error_code ec;
    // The error code overload keeps a file system error from throwing; such an error counts as a
    // missing file.
    if (!path || !std::filesystem::is_regular_file(*path, ec)) {
        audioClip.reset();
        return false;
    }
    // An already loaded track is kept, and its stream with it, unless the file name now leads to
    // another path.
    if (!audioClip || audioClip->path != *path) {
        audioClip = std::make_shared<TrackAudio>();
        audioClip->path = *path;
    }
    return true;
}

}  // namespace vz::wdgt
