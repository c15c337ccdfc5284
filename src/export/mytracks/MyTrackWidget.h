#pragma once
// One row of My tracks, bound to one exported track record: its name, length or playing time,
// a progress fill, a play/stop button and a menu button. The row does nothing by itself: the
// list gives it its play, rename and delete actions. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "persistence/Exportition.h"
#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class StreamingClip;
class UIImage;
class UIText;
}  // namespace vz::platform
namespace vz::comp {
class TwoStateButtonMB;
}
namespace vz {
class TimeIndicator;
}

namespace vz::wdgt {

class Accent;
class MyTrackWidget;

// A track's audio as the row keeps it: the file it plays from, and the stream of the current or
// last play (a stream plays once, so each play opens the file again).
struct TrackAudio {
    std::string path;
    std::shared_ptr<platform::StreamingClip> stream;
    // A stream ready to start from the beginning.
    std::shared_ptr<platform::StreamingClip> freshStream();
};

class MyTrackWidget : public platform::Component {
public:
    using RowAction = std::function<void(MyTrackWidget*)>;
    using RenameAction = std::function<void(MyTrackWidget*, const std::string&)>;

    platform::UIText* trackNameLabel = nullptr;
    // Shown when the export has its stems beside it.
    platform::UIText* stemsLabel = nullptr;
    comp::TwoStateButtonMB* playButton = nullptr;
    platform::Button* moreButton = nullptr;
    Accent* accent = nullptr;
    std::shared_ptr<TrackAudio> audioClip;  // absent until loaded, and for a missing file
    RowAction playPreviewAction, deleteAction;
    RenameAction renameAction;
    platform::UIImage* progressTargetImage = nullptr;
    TimeIndicator* timeIndicator = nullptr;
    // The menu: run with this row when the more button is tapped (the list's TrackPopupDialog).
    RowAction showMenuAction;

    const orm::Exportition& exportition() const { return _exportition; }
    bool hasExportition() const { return hasExportition_; }
    // Sets the record and the label.
    void setExportition(const orm::Exportition& e);

    bool isPlayingState() const;
    void playOrPause();
    void showMoreDialog();
    void renderPlayButton();
    void renderStopButton();
    // Absent when the stored file name is not a plain file name (never joined into a path).
    std::optional<std::string> getExternalAudioAbsFileName() const;
    void rename(const std::string& newDisplayName);
    void remove();  // `delete` is a keyword
    // Loads the audio if the file is there; false when it is not.
    bool loadAudio();

    void start() override;
    void onEnable() override;

private:
    platform::Routine startRoutine_();

    orm::Exportition _exportition;
    bool hasExportition_ = false;
};

}  // namespace vz::wdgt
