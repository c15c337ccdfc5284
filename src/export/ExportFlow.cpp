#include "export/ExportFlow.h"

#include <cctype>
#include <filesystem>

#include "appcore/BusyLocker.h"
#include "appcore/UI.h"
#include "appcore/Util.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "export/ExportFailedDialog.h"
#include "export/ExportSettingsDialog.h"
#include "export/StemNames.h"
#include "export/TrackListExporterMB.h"
#include "export/TrackNameInputDialog.h"
#include "export/mytracks/ShareNowProposalDialog.h"
#include "palette/PackInfo.h"
#include "persistence/Composition.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/DBSingleton.h"
#include "persistence/Exportition.h"
#include "platform/audio/Director.h"
#include "platform/core/Log.h"
#include "platform/ui/PopupManager.h"

namespace orlenti::Vesmira::comp::TrackList {

using vz::platform::Log;
using vz::platform::Routine;
namespace fs = std::filesystem;

namespace {
constexpr const char* kReplacement = "_";

bool recordUses(const std::string& fileName) {
    auto* db = vz::DBSingleton::I;
    return db && db->getIntByQuery("SELECT COUNT(*) FROM Exportition WHERE fileName = ?", {fileName}) > 0;
}
}  // namespace

std::string ExportFlow::proposedName() const {
    vz::so::PackInfo* info = owner_.editor().packChoice().currentPackInfo();
    if (!info) return {};
    // The title comes from the content server: it must not be able to name another folder.
    const std::string title = vz::Util::SanitizeFileName(info->title, kReplacement);
    int n = vz::orm::Exportition::nextID(info->packName);
    // Two packs may share a title: never propose a name whose file or record is taken.
    for (;; ++n) {
        const std::string name = title + " " + std::to_string(n);
        const std::string mp3 = FILE_PREFIX + name + ".mp3";
        std::error_code ec;
        if (!fs::exists(owner_.getAbsName(mp3), ec) &&
            !fs::exists(owner_.getAbsName(FILE_PREFIX + name + ".wav"), ec) &&
            !fs::exists(owner_.getAbsName(StemNames::folderFor(mp3)), ec) && !recordUses(mp3) &&
            !recordUses(name))
            return name;
    }
}

bool ExportFlow::refuseEmptyGrid() {
    auto* cp = owner_.editor().cp;
    if (cp && !cp->isEmpty()) return false;
    Log::info("export refused: the grid is empty");
    if (auto* dialog = vz::UI::getDialog<vz::ExportFailedDialog>())
        dialog->showMessage(EMPTY_GRID_TITLE, EMPTY_GRID_TEXT);
    return true;
}

void ExportFlow::exportTrack() {
    if (running_) return;
    owner_.grid().transport.Stop();
    if (refuseEmptyGrid()) return;
    exportUILogic();
}

void ExportFlow::exportWithChoice() {
    if (running_) return;
    owner_.grid().transport.Stop();
    if (refuseEmptyGrid()) return;
    owner_.lastProposalName = proposedName();
    showSettings(owner_.lastProposalName);
}

void ExportFlow::showSettings(const std::string& name) {
    auto* dialog = vz::UI::getDialog<vz::ExportSettingsDialog>();
    if (!dialog) return;
    dialog->configure(
        [this](const std::string& typed, bool high) { exportWithVariantsAndDisplayName(typed, high); }, name);
    dialog->configureStems([this](const std::string& typed) { exportStemsWithDisplayName(typed); });
    dialog->show();
}

void ExportFlow::exportUILogic() {
    owner_.lastProposalName = proposedName();
    auto* dialog = vz::UI::getDialog<vz::TrackNameInputDialog>();
    if (!dialog) return;
    dialog->configure([this](const std::string& name) { defaultExportWithDisplayName(name); },
                      owner_.lastProposalName);
    dialog->setTexts(NAME_TITLE, NAME_CONFIRM);
    // The quality choice is one step away from the naming dialog.
    // The same export (its proposal stands) with the name typed so far.
    dialog->setQualityAction([this](const std::string& typed) { showSettings(typed); });
    dialog->show();
}

void ExportFlow::defaultExportWithDisplayName(const std::string& displayName) { start(displayName, false); }

void ExportFlow::exportWithVariantsAndDisplayName(const std::string& displayName, bool highQuality) {
    owner_.lastExportFileName.clear();
    start(displayName, highQuality);
}

void ExportFlow::exportStemsWithDisplayName(const std::string& displayName) {
    owner_.lastExportFileName.clear();
    start(displayName, false, true);
}

void ExportFlow::start(const std::string& displayName, bool highQuality, bool stems) {
    if (running_) {
        Log::warning("An export is running already; the new one is ignored");
        return;
    }
    owner_.startRoutine(exportRoutine(displayName, highQuality, stems));
}

std::string ExportFlow::userCause(const std::string& failure) {
    // The log has the whole message; the dialog, a line wide, says the last cause only
    // ("Cannot write /…/x.wav: No space left on device" -> "No space left on device.").
    const size_t colon = failure.rfind(": ");
    std::string cause = colon == std::string::npos ? failure : failure.substr(colon + 2);
    if (cause.empty()) return cause;
    cause[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cause[0])));
    if (cause.back() != '.') cause += '.';
    return cause;
}

void ExportFlow::tellFailure(const std::string& message) {
    if (auto* dialog = vz::UI::getDialog<vz::ExportFailedDialog>()) dialog->showMessage(message);
}

Routine ExportFlow::exportRoutine(std::string displayName, bool highQuality, bool stems) {
    if (running_) co_return;
    // The grid may have been cleared while the naming dialog was up: still no silent track.
    if (refuseEmptyGrid()) {
        owner_.lastExportFileName.clear();
        owner_.setState(TrackListExporterMB::State::Failed);
        co_return;
    }
    running_ = true;
    // An earlier export's name must never pass for this one's.
    owner_.lastExportFileName.clear();
    owner_.setState(TrackListExporterMB::State::Naming);
    auto* editor = &owner_.editor();
    TrackList* tl = &owner_.grid();
    auto& db = vz::DBSingleton::db();
    db.beginTransaction();
    const std::string safeName = vz::Util::SanitizeFileName(displayName, kReplacement);
    const auto composition = editor && editor->cp ? editor->cp->getCurrentComposition() : std::nullopt;
    std::optional<vz::orm::Exportition> record;
    if (composition) record = vz::orm::Exportition::create(*composition, safeName, owner_.lastProposalName);
    if (!record || !tl) {
        db.rollback();
        owner_.setState(TrackListExporterMB::State::Failed);
        tellFailure(RECORD_FAILED_TEXT);
        running_ = false;
        co_return;
    }

    if (highQuality) {
        co_await owner_.highQualityExport(*tl, record->fileName);
    } else if (stems) {
        vz::BusyLocker::lockScreenBusy();
        co_await owner_.stemsExport(*tl, record->fileName);
        vz::BusyLocker::unlockScreenBusy();
    } else {
        vz::BusyLocker::lockScreenBusy();
        co_await owner_.defaultExport(*tl, record->fileName);
        vz::BusyLocker::unlockScreenBusy();
    }

    if (owner_.lastExportFileName.empty()) {
        db.rollback();
        if (!owner_.lastFailure().empty()) tellFailure(EXPORT_FAILED_TEXT + userCause(owner_.lastFailure()));
        running_ = false;
        co_return;
    }
    record->fileName = owner_.lastExportFileName;
    record->clipLength = owner_.exportingDirector ? owner_.exportingDirector->duration() : 0.0;
    if (record->update() == 1 && db.commit()) {
        if (owner_.logExportUse) owner_.logExportUse();
        // The share proposal belongs to My tracks, which finds the newest track itself.
        vz::ShareNowProposalDialog::showFor(record->displayName, owner_.lastExportFileName);
    } else {
        db.rollback();
        // A file without a record would never be listed: it goes too, with its stems.
        TrackListExporterMB::deleteFileWithLog(owner_.getAbsName(owner_.lastExportFileName));
        std::error_code ec;
        fs::remove_all(owner_.getAbsName(StemNames::folderFor(owner_.lastExportFileName)), ec);
        owner_.lastExportFileName.clear();
        owner_.setState(TrackListExporterMB::State::Failed);
        tellFailure(RECORD_FAILED_TEXT);
    }
    running_ = false;
}

}  // namespace orlenti::Vesmira::comp::TrackList
