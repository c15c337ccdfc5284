#include "editor/screen/EditHistoryMB.h"

#include "editor/grid/TrackList.h"
#include "persistence/CompositionPersistor.h"
#include "platform/loop/Time.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace vz::comp {

using namespace platform;

EditHistoryMB::EditHistoryMB(CompositionPersistor& persistor,
                             orlenti::Vesmira::comp::TrackList::TrackList& grid, Controls controls)
    : cp_(persistor), grid_(grid), controls_(controls) {
    if (controls_.toast) controls_.toast->setActive(false);
}

void EditHistoryMB::onEnable() {
    if (controls_.undoButton) whileEnabled(controls_.undoButton->onClick.connect([this] { undo(); }));
    if (controls_.redoButton) whileEnabled(controls_.redoButton->onClick.connect([this] { redo(); }));
    refreshButtons();
}

bool EditHistoryMB::busy() const { return cp_.inStepGroup() || grid_.voiceRow.recording(); }

bool EditHistoryMB::canUndo() const { return !busy() && cp_.journalDepths().undo > 0; }
bool EditHistoryMB::canRedo() const { return !busy() && cp_.journalDepths().redo > 0; }

bool EditHistoryMB::undo() { return walk(true); }
bool EditHistoryMB::redo() { return walk(false); }

bool EditHistoryMB::walk(bool undoing) {
    if (busy()) return false;
    const auto text = undoing ? cp_.undo() : cp_.redo();
    refreshButtons();
    if (!text) return false;
    toastText_ = *text + (undoing ? UNDONE : REDONE);
    toastLeft_ = TOAST_SECONDS;
    if (controls_.toastText) controls_.toastText->text = toastText_;
    if (controls_.toast) controls_.toast->setActive(true);
    // As after a drop: a playing song sounds the grid as it is now.
    if (grid_.transport.isPlaying()) grid_.transport.PlayOrPause(false);
    return true;
}

std::string EditHistoryMB::toast() const { return toastLeft_ > 0 ? toastText_ : std::string(); }

void EditHistoryMB::refreshButtons() {
    if (controls_.undoButton) controls_.undoButton->setInteractable(canUndo());
    if (controls_.redoButton) controls_.redoButton->setInteractable(canRedo());
}

void EditHistoryMB::update() {
    refreshButtons();
    if (toastLeft_ <= 0) return;
    toastLeft_ -= Time::deltaTime();
    if (toastLeft_ <= 0 && controls_.toast) controls_.toast->setActive(false);
}

}  // namespace vz::comp
