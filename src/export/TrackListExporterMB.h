#pragma once
// Turns the composition on the grid into an MP3 file in the data directory, by one of two render
// paths, and runs the export flow around them (ExportFlow: naming, the record, the dialogs).
//
// Default export: the player is switched to manual time (silent, still), the cells are mixed
// offline bar by bar into one buffer (one cell per frame behind the busy screen), the buffer is
// written as a WAV file and encoded to MP3 on worker threads, and the WAV file is deleted.
// High-quality export: the composition plays once in real time (whatever the loop setting) while
// the mixer-output recorder takes the engine's final mix, then the WAV is encoded on this thread.
//
// Both leave the MP3's file name in `lastExportFileName`, or leave it empty and say why in
// `lastFailure()` (empty after a cancel). No file is left behind on failure or cancel: outputs are
// written under temporary names and renamed into place when complete. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/ExportFlow.h"
#include "export/OfflineMixer.h"
#include "export/StemSource.h"
#include "export/WaveToMP3.h"
#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"

namespace vz::platform {
class Director;
}
namespace vz::comp {
class OutputAudioRecorder;
}
namespace orlenti::Vesmira::Packs {
class PatternsPackSO;
}

namespace vz::comp {
class TrackListEditorMB;
}

namespace orlenti::Vesmira::comp::TrackList {

class TrackList;

class TrackListExporterMB : public vz::platform::Component {
public:
    static TrackListExporterMB* I;

    // The grid whose composition is exported and the editor screen with its open pack and
    // persistor; both live as long as the scene.
    TrackListExporterMB(TrackList& grid, vz::comp::TrackListEditorMB& editor)
        : grid_(grid), editor_(editor) {}

    enum class State { Idle, Naming, Mixing, Writing, Encoding, Recording, Done, Failed, Cancelled };

    // --- Scene wiring ----------------------------------------------------------------------
    // The application root's mixer-output recorder (`oar`), used by the high-quality export.
    vz::comp::OutputAudioRecorder* outputRecorder = nullptr;
    // Told once per stored export (the analytics event).
    std::function<void()> logExportUse;
    // MP3 segments encoded in parallel at most (0: one per hardware thread).
    int mp3Jobs = 0;
    // False: the offline mix takes every cell in one frame (the headless render command).
    bool framePacing = true;

    // --- State -----------------------------------------------------------------------------
    vz::platform::Director* exportingDirector = nullptr;
    // One bar of one pattern, reused across cells and exports.
    std::vector<float> cellBuffer;
    std::string exportsPath;
    std::string lastExportFileName;
    std::string lastProposalName;
    bool shouldConvertToMP3 = false;
    int outputRate = 44100;

    // The default export's mix (exportBuffer and mixInfo).
    OfflineMixer& mix() { return mixer_; }
    const std::vector<float>& exportBuffer() const { return mixer_.buffer(); }
    // Frames of the timeline being exported (totalDirectorSamples).
    int64_t totalDirectorSamples() const { return totalDirectorSamples_; }

    // --- Render paths (routines; the caller waits for them) -------------------------------
    vz::platform::Routine defaultExport(TrackList& trackList, std::string exportName);
    vz::platform::Routine highQualityExport(TrackList& trackList, std::string exportName);
    // The same paths with explicit output files (the render command).
    vz::platform::Routine defaultExportTo(TrackList& trackList, std::string wavPath, std::string mp3Path);
    vz::platform::Routine highQualityExportTo(TrackList& trackList, std::string wavPath, std::string mp3Path);
    // The offline mix as the default export makes it, and besides it one stem per track that
    // sounds in the mix (the row's gain applied, no limiter), written together: the mix to
    // `mixPath`, each stem to `stemsFolder` as "NN Group.mp3" (StemNames). The folder is built
    // under a temporary name beside it and renamed into place once every file is complete; it
    // may exist if it is empty (else its files of the same names are replaced). A failure leaves
    // neither the folder's new files nor the mix.
    vz::platform::Routine stemsExportTo(TrackList& trackList, std::string mixPath, std::string stemsFolder);
    // The same into the data directory: "Vesmira <name>.mp3" and the folder "Vesmira <name> stems".
    vz::platform::Routine stemsExport(TrackList& trackList, std::string exportName);
    // The progress dialog's cancel: no MP3 is wanted any more; the playback stops.
    void cancelOutputRecording(TrackList& trackList);
    // The offline mix of the current composition into the mix buffer.
    vz::platform::Routine exportCompositionCells();
    static std::vector<float> createCellBuffer(const Packs::PatternsPackSO& patternsPackSO);
    // Deletes the file if it is there; input/output errors are logged and swallowed.
    static void deleteFileWithLog(const std::string& filename);
    // `exportsPath` joined with `filename`.
    std::string getAbsName(const std::string& filename) const;
    // Encodes on the calling thread at the given LAME preset.
    vz::platform::Result<Mp3Encoded> WaveToMP3(const std::string& waveFileName,
                                               const std::string& mp3FileName, int bitRate);

    // One track's stem of the last offline mix made for stems (kept until the files are written).
    struct Stem {
        int row = 0;
        std::vector<std::string> groups;  // display names, in the order the cells came
        std::shared_ptr<StemSource> pcm;
        std::string fileName() const;
    };
    // With `on`, the next offline mixes also collect the stems.
    void collectStems(bool on) { collectStems_ = on; }
    const std::vector<Stem>& stems() const { return stems_; }
    // The stems' file names the last stems export wrote (the mix not counted).
    const std::vector<std::string>& lastStemFiles() const { return lastStemFiles_; }

    // --- Outcome and progress of the running or last export ---------------------------------
    State state() const { return state_; }
    static const char* stateName(State s);
    // 0..1.
    float progress() const { return progress_; }
    // Why the last render path made no file; empty after success or a cancel.
    const std::string& lastFailure() const { return failure_; }
    bool isExporting() const { return flow_.isRunning(); }
    // Seconds the last offline mix took (the render command's figures).
    double lastMixSeconds() const { return mixSeconds_; }

    // --- The export flow (ExportFlow) ------------------------------------------------------
    // The editor's export command (`export` is a keyword).
    void exportTrack() { flow_.exportTrack(); }
    void exportWithChoice() { flow_.exportWithChoice(); }
    void exportUILogic() { flow_.exportUILogic(); }
    void defaultExportWithDisplayName(const std::string& displayName) {
        flow_.defaultExportWithDisplayName(displayName);
    }
    void exportWithVariantsAndDisplayName(const std::string& displayName, bool highQuality) {
        flow_.exportWithVariantsAndDisplayName(displayName, highQuality);
    }
    ExportFlow& flow() { return flow_; }

    TrackList& grid() const { return grid_; }
    vz::comp::TrackListEditorMB& editor() const { return editor_; }
    void setState(State s) { state_ = s; }
    void setProgress(float percent);

    void awake() override;
    void onDestroy() override;

private:
    TrackList& grid_;
    vz::comp::TrackListEditorMB& editor_;
    void fail(const std::string& message);
    // Steps 1 to 8 of the default export: the player started silent, the cells mixed, the player
    // put back. `mixed` false (the failure set) when nothing can be written.
    vz::platform::Routine mixTimeline(TrackList& trackList, bool& mixed);
    Stem& stemOf(int row);
    // The grid's loop setting, and putting it back after a high-quality export.
    bool loopSetting(TrackList& trackList) const;

    ExportFlow flow_{*this};
    OfflineMixer mixer_;
    int64_t totalDirectorSamples_ = 0;
    State state_ = State::Idle;
    float progress_ = 0;
    std::string failure_;
    double mixSeconds_ = 0;
    // Share of the busy screen's 0..100 the offline mix reports in (the stems export encodes
    // for longer than it mixes).
    float progressShare_ = 1.0f;
    bool collectStems_ = false;
    std::vector<Stem> stems_;  // by row
    std::vector<std::string> lastStemFiles_;
};

}  // namespace orlenti::Vesmira::comp::TrackList
