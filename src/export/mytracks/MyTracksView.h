#pragma once
// My tracks: every exported track, newest first, one row each. Plays one track at a time through
// `previewAS`, renames and deletes through the rows' actions. Rows outside the viewport are
// switched off, so a long list costs what the visible rows cost. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/loop/Routine.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class AudioSource;
class Node;
class ProgressBar;
class ScrollRect;
}  // namespace vz::platform

namespace vz::wdgt {

struct TrackAudio;
class MyTrackWidget;
class TrackPopupDialog;

class MyTracksView : public platform::Component {
public:
    using RowFactory = std::function<MyTrackWidget*(platform::Node* parent)>;

    // The live view, null when there is none.
    static MyTracksView* I;

    RowFactory rowTemplate;
    platform::Node* contentTransform = nullptr;
    platform::ScrollRect* scrollRect = nullptr;  // optional: sizes the list and culls rows
    platform::Node* emptyState = nullptr;        // shown while there is no row
    float rowHeight = 200;
    std::vector<MyTrackWidget*> myTrackWidgets;  // top to bottom
    platform::Color topCurtainColor{0.1f, 0.1f, 0.13f, 1}, bottomCurtainColor{0.1f, 0.1f, 0.13f, 1};
    platform::AudioSource* previewAS = nullptr;
    platform::ProgressBar* progressor = nullptr;
    TrackPopupDialog* trackPopup = nullptr;
    // What the app root does for the view: the screen's curtains, and the end of the silent-switch
    // watch when a track stops.
    std::function<void(platform::Color top, platform::Color bottom)> setCurtainsColors;
    std::function<void()> msdStopListening;

    void recreateWidgets();
    void playPreview(MyTrackWidget* mtw);
    void stopAllPreviews();
    void play(TrackAudio& audio);
    void rename(MyTrackWidget* mtw, const std::string& newDisplayName);
    void remove(MyTrackWidget* mtw);  // `delete` is a keyword
    void showAccent() { _shouldShowAccent = true; }
    bool shouldShowAccent() const { return _shouldShowAccent; }
    // The row whose track plays now, or null.
    MyTrackWidget* playingRow() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void lateUpdate() override;

private:
    platform::Routine playRoutine(MyTrackWidget* mtw);
    void layoutRows();
    void cullRows();
    bool isLive(const MyTrackWidget* mtw) const;

    bool _shouldShowAccent = false;
    MyTrackWidget* playing_ = nullptr;
    platform::RoutineId progressId_ = 0;
    float culledAt_ = -1;
};

}  // namespace vz::wdgt
