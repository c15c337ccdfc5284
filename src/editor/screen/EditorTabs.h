#pragma once
// The views of the editor screen and the three footer tabs: the catalogue with the curtain over
// the grid, the editor, and the pages behind the tabs (catalogue, my tracks, more). Main thread
// only.
#include <functional>
#include <vector>

#include "platform/loop/Routine.h"

namespace vz::platform {
class Node;
class UIPopup;
}  // namespace vz::platform

namespace vz::comp {

class TrackListEditorMB;
class TwoStateButtonMB;

class EditorTabs {
public:
    explicit EditorTabs(TrackListEditorMB& editor) : editor_(editor) {}

    std::vector<TwoStateButtonMB*> footerButtons;
    TwoStateButtonMB* packSelectorButton = nullptr;
    TwoStateButtonMB* myTracksButton = nullptr;
    TwoStateButtonMB* moreButton = nullptr;
    platform::Node* lastUsedPackInfoGO = nullptr;
    platform::UIPopup* packSelectorView = nullptr;
    platform::UIPopup* tracklistEditorView = nullptr;
    platform::UIPopup* mainView = nullptr;
    platform::UIPopup* moreView = nullptr;
    platform::UIPopup* myTracksView = nullptr;
    platform::UIPopup* curtainView = nullptr;
    // Called after the newest track got its accent (my tracks sets it).
    std::function<void()> showNewestTrackAccent;

    void showTracklistEditorView();
    void showPackSelectorView();
    void selectPackSelector();
    void selectMyTracks();
    void selectMore();
    void selectButton(TwoStateButtonMB* button);
    void forceToMyTracksView();

private:
    platform::Routine forceToMyTracksRoutine();

    TrackListEditorMB& editor_;
};

}  // namespace vz::comp
