#pragma once
// The pack choice of the editor screen: back to the catalogue, stop, empty the grid, wait for a
// pick, prepare the pack, show the editor, rebuild the palette, and end once the composition is
// restored. Holds the current pack, the catalogue and the busy lock taken for the choice.
// Main thread only.
#include <functional>
#include <memory>

#include "palette/PatternsPackSO.h"
#include "platform/loop/Routine.h"
#include "platform/loop/RoutineScheduler.h"

namespace vz::so {
class PackBox;
class PackInfo;
}  // namespace vz::so
namespace vz {
class LastPackButton;
}

namespace vz::comp {

class TrackListEditorMB;

class PackChoice {
public:
    explicit PackChoice(TrackListEditorMB& editor);
    ~PackChoice();

    // The catalogue (owned here once set with setPackBox).
    so::PackBox* packBox = nullptr;
    LastPackButton* lastPackButton = nullptr;
    // Hooks to parts that are not in the scene yet: the tutorial switched on (true) or off for
    // the current pack, and the rate-the-app prompt offered on a tracked way back.
    std::function<void(bool hasTutorial)> tutorialSwitch;
    std::function<void()> showRateUsIfNeed;

    void setPackBox(std::unique_ptr<so::PackBox> box);

    void choosePack(bool trackBehaviour);
    platform::Routine choosePackRoutine();
    so::PackInfo* currentPackInfo() const { return currentPackInfo_; }
    void setCurrentPackInfo(so::PackInfo* info);
    void storeCurrentPackInfo(so::PackInfo* info) { currentPackInfo_ = info; }
    orlenti::Vesmira::Packs::PatternsPackSO* currentPack() const;
    void onSelectPackHandler(so::PackInfo* packInfo);
    void packReadyCallback();
    void packFailCallback();
    bool packSelectorViewIsBusy() const;
    bool isChoosingPack() const;
    // Every tutorial mark of the current pack has a group of it in the composition.
    bool isSecondTutorialCompletionCriteriaReady() const;

private:
    // Gives back the busy lock of a choice stopped half-way.
    void releaseChoiceLock();
    platform::Routine initPackRelatedThingsRoutine();
    // Stops the grid's playback and rewinds it before the grid is emptied.
    void stopPlayback();
    void pick(so::PackInfo* packInfo);

    TrackListEditorMB& editor_;
    so::PackInfo* currentPackInfo_ = nullptr;
    so::PackInfo* cachedPackInfo_ = nullptr;
    std::unique_ptr<so::PackBox> ownedPackBox_;
    platform::RoutineId chooseRoutine_ = 0;
    // The pack-choice routine holds the busy lock from the pick until the palette is rebuilt.
    bool choiceLocked_ = false;
    // The running choice has had no pick yet / waits for one now; a card tapped before it waits
    // or while the catalogue moves.
    bool pickOpen_ = false, waitingForPick_ = false;
    so::PackInfo* pendingPick_ = nullptr;
};

}  // namespace vz::comp
