#pragma once
// The editor's side of the palette's lists: the editor screen's open pack and one-shot
// preview, and the grid's new-tile drag and pattern-list switch. Installed in PaletteHost::I
// when the editor screen wakes; each call finds the screen and the grid through their `I` and
// does nothing while they are gone. Main thread only.
#include "palette/PaletteHost.h"

namespace vz::comp {

class EditorPaletteHost : public PaletteHost {
public:
    static void install();

    orlenti::Vesmira::Packs::PatternsPackSO* currentPack() override;
    void playOneShot(orlenti::Vesmira::comp::TrackList::OneShotPreviewCell* cell) override;
    void stopOneShot() override;
    void dragNewTile(const orlenti::Vesmira::Packs::AudioPatternSOPtr& pattern, const std::string& numberText,
                     const std::string& markText, platform::Finger& finger) override;
    void forceEnablingPatternsScroller() override;
    void attachPatternsScroller(orlenti::Vesmira::comp::TrackList::PatternsScroller* scroller) override;
    void detachPatternsScroller(orlenti::Vesmira::comp::TrackList::PatternsScroller* scroller) override;
};

}  // namespace vz::comp
