#pragma once
// What the user sees of an export: the proposed name, the naming and quality dialogs, the
// `Exportition` record written in one transaction around the render path, and what comes after
// (the share proposal, or a dialog saying why nothing was exported). Belongs to
// TrackListExporterMB, which forwards its commands here. Main thread only.
//
// Only one export runs at a time; a command while one runs is ignored. A failed or cancelled
// export leaves neither a record nor a file.
#include <string>

#include "platform/loop/Routine.h"

namespace orlenti::Vesmira::comp::TrackList {

class TrackListExporterMB;

class ExportFlow {
public:
    // The file name stem of an export: "Vesmira " + name + ".mp3" is its MP3.
    static constexpr const char* FILE_PREFIX = "Vesmira ";
    // Shown when a record cannot be stored, or when the render made no file (then with the cause).
    static constexpr const char* RECORD_FAILED_TEXT =
        "The track could not be saved\nin the list of your tracks.";
    static constexpr const char* EXPORT_FAILED_TEXT = "The track could not be exported.\n";
    // An empty grid would export minutes of silence: refused before anything is named or written.
    static constexpr const char* EMPTY_GRID_TITLE = "Nothing to export";
    static constexpr const char* EMPTY_GRID_TEXT = "Put a loop on the grid first";

    static constexpr const char* SHARE_PROPOSAL_POPUP = "ShareNowProposalDialog";
    static constexpr const char* NAME_TITLE = "Name your track";
    static constexpr const char* NAME_CONFIRM = "Export";

    explicit ExportFlow(TrackListExporterMB& owner) : owner_(owner) {}

    void exportTrack();
    void exportWithChoice();
    void exportUILogic();
    void defaultExportWithDisplayName(const std::string& displayName);
    void exportWithVariantsAndDisplayName(const std::string& displayName, bool highQuality);
    // The default export with the stems besides: "Vesmira <name>.mp3" is the mix, the record's
    // file and the row in My tracks; "Vesmira <name> stems" beside it holds one file per track.
    void exportStemsWithDisplayName(const std::string& displayName);

    // "{title} {n}": the open pack's title made file-name-safe and the pack's next export number,
    // moved on past any number whose MP3 file, stems folder or record exists already.
    std::string proposedName() const;
    bool isRunning() const { return running_; }

    // The routine itself: transaction, record, render path, record update, commit.
    vz::platform::Routine exportRoutine(std::string displayName, bool highQuality, bool stems = false);

private:
    static void tellFailure(const std::string& message);
    // True (and the user told) when the grid holds no tile.
    bool refuseEmptyGrid();
    // The quality choice, its name field holding `name`.
    void showSettings(const std::string& name);
    // The last cause of a failure message, as a sentence for the dialog.
    static std::string userCause(const std::string& failure);
    void start(const std::string& displayName, bool highQuality, bool stems = false);

    TrackListExporterMB& owner_;
    bool running_ = false;
};

}  // namespace orlenti::Vesmira::comp::TrackList
