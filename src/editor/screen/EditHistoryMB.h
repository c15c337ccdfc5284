#pragma once
// Undo and redo in the editor: the top bar's two buttons (dimmed while there is nothing on their
// side, or while a voice take is being made), reached also by the desktop keys through the
// buttons, and a short toast naming the step undone or redone ("Removed D 3 undone"). Undo while
// playing rebuilds the timeline and plays on, as an edit does. Main thread only.
#include <string>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class Label;
class Node;
}  // namespace vz::platform
namespace orlenti::Vesmira::comp::TrackList {
class TrackList;
}

namespace vz::comp {

class CompositionPersistor;

class EditHistoryMB : public platform::Component {
public:
    static constexpr const char* UNDONE = " undone";
    static constexpr const char* REDONE = " redone";
    static constexpr float TOAST_SECONDS = 2.5f;

    // The controls it drives; any may be null (a grid without its top bar).
    struct Controls {
        platform::Button* undoButton = nullptr;
        platform::Button* redoButton = nullptr;
        platform::Node* toast = nullptr;  // shown while a toast is up
        platform::Label* toastText = nullptr;
    };

    EditHistoryMB(CompositionPersistor& persistor, orlenti::Vesmira::comp::TrackList::TrackList& grid,
                  Controls controls);

    // False when there was nothing to undo (or redo), a take is being made, or it was refused.
    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    // The toast's text while it is up, else empty.
    std::string toast() const;

    void onEnable() override;
    void update() override;

private:
    bool walk(bool undoing);
    bool busy() const;
    void refreshButtons();

    CompositionPersistor& cp_;
    orlenti::Vesmira::comp::TrackList::TrackList& grid_;
    Controls controls_;
    float toastLeft_ = 0;
    std::string toastText_;
};

}  // namespace vz::comp
