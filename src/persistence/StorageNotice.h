#pragma once
// What the user is told when the database refuses something: a short title and text. The
// persistence layer dispatches it; the scene shows it in a dialog. Fetched from the hub:
// Signals::get<vz::StorageNotice>().dispatch(title, text).
//
// Main thread only.
#include <string>

#include "platform/signals/Signal.h"

namespace vz {

struct StorageNotice : platform::Signal<std::string, std::string> {
    // Texts shared by the persistence layer and the dialog.
    static constexpr const char* NOT_SAVED_TITLE = "Not saved";
    static constexpr const char* NOT_SAVED_TEXT =
        "Your last change could not be saved. The grid shows what is stored.";
    static constexpr const char* NOT_OPENED_TITLE = "Composition not opened";
    static constexpr const char* NOT_OPENED_TEXT =
        "The saved composition of this pack could not be opened, so changes cannot be saved. Open the "
        "pack again.";
    static constexpr const char* DB_REPLACED_TITLE = "Saved data could not be read";
    static constexpr const char* DB_FAILED_TITLE = "Data cannot be saved";
    static constexpr const char* READ_ONLY_TITLE = "Nothing will be saved";
    static constexpr const char* NOT_RENAMED_TITLE = "Not renamed";
    static constexpr const char* NOT_RENAMED_TEXT =
        "The new name could not be saved. The track keeps its name.";
    static constexpr const char* NOT_DELETED_TITLE = "Not deleted";
    static constexpr const char* NOT_DELETED_TEXT =
        "The track could not be deleted. It is still in My tracks.";
};

}  // namespace vz
