#include "export/TrackListExporterMB.h"

#include <chrono>
#include <filesystem>
#include <map>

#include "appcore/AppSignals.h"
#include "appcore/UI.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "export/ExportProgressDialog.h"
#include "export/MP3EncoderThreadedJob.h"
#include "export/OutputAudioRecorder.h"
#include "export/StemNames.h"
#include "export/StemsThreadedJob.h"
#include "export/WavExporterThreadedJob.h"
#include "palette/PatternsPackSO.h"
#include "persistence/Cell.h"
#include "persistence/CompositionPersistor.h"
#include "persistence/Pattern.h"
#include "persistence/Track.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Director.h"
#include "platform/codec/MemoryPcm.h"
#include "platform/codec/WavHeader.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/TempFile.h"

namespace orlenti::Vesmira::comp::TrackList {

using vz::platform::Director;
using vz::platform::Log;
using vz::platform::NextFrame;
using vz::platform::Routine;
using vz::platform::WaitSeconds;
namespace fs = std::filesystem;

// Set by awake and cleared by onDestroy, so it is null before the component wakes and after it
// goes.
TrackListExporterMB* TrackListExporterMB::I = nullptr;

namespace {
// Frames to wait for the player to start before the export gives up (a timeline build takes 31).
constexpr int kStartFrames = 600;

// Drops the directories: "/data/Vesmira Song.mp3" gives "Vesmira Song.mp3".
std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }
}  // namespace

// The switch has no default, which lets a compiler warn when a new state has no name; the return
// after it covers a value outside the enum.
const char* TrackListExporterMB::stateName(State s) {
    switch (s) {
        case State::Idle:
            return "idle";
        case State::Naming:
            return "naming";
        case State::Mixing:
            return "mixing";
        case State::Writing:
            return "writing";
        case State::Encoding:
            return "encoding";
        case State::Recording:
            return "recording";
        case State::Done:
            return "done";
        case State::Failed:
            return "failed";
        case State::Cancelled:
            return "cancelled";
    }
    return "idle";
}

// exportsPath has to be set before getAbsName can build a path in the data directory, and before
// the clean-up below, which searches that directory.
void TrackListExporterMB::awake() {
    I = this;
    exportsPath = vz::platform::Paths::dataDir();
    outputRate = 44100;
    // A crash during an earlier export may have left a partial output under its temporary name.
    for (const auto& name : vz::platform::TempFile::removeLeftovers(exportsPath))
        Log::warning("Removed the unfinished file " + name);
}

// Clears the pointer only when it is this instance's own, so destroying an older exporter leaves a
// newer one registered.
void TrackListExporterMB::onDestroy() {
    if (I == this) I = nullptr;
}

std::string TrackListExporterMB::getAbsName(const std::string& filename) const {
    return vz::platform::Paths::join(exportsPath, filename);
}

// Two floats per frame, left and right: a bar of 88200 frames needs 176400 floats. A negative bar
// length counts as zero and gives an empty buffer.
std::vector<float> TrackListExporterMB::createCellBuffer(const Packs::PatternsPackSO& patternsPackSO) {
    return std::vector<float>(2 * static_cast<size_t>(std::max(0, patternsPackSO.barSamples)), 0.0f);
}

// Uses the error_code overloads, so a file system error does not throw out of a running routine.
// remove returning false without an error means the file vanished after the exists check, which is
// no reason to warn.
void TrackListExporterMB::deleteFileWithLog(const std::string& filename) {
    std::error_code ec;
    if (!fs::exists(filename, ec)) return;
    if (!fs::remove(filename, ec) && ec) Log::warning("Cannot delete " + filename + ": " + ec.message());
}

vz::platform::Result<Mp3Encoded> TrackListExporterMB::WaveToMP3(const std::string& waveFileName,
                                                                const std::string& mp3FileName, int bitRate) {
    Mp3EncodeOptions options;
    options.bitRate = bitRate;
    options.jobs = mp3Jobs;
    return orlenti::Vesmira::comp::TrackList::WaveToMP3(waveFileName, mp3FileName, options);
}

void TrackListExporterMB::setProgress(float percent) {
    percent *= progressShare_;
    progress_ = std::clamp(percent / 100.0f, 0.0f, 1.0f);
    vz::platform::Signals::get<vz::BusyProgress>().dispatch(percent);
}

// Does not stop the routine that calls it: the caller still has to return or carry on with its own
// clean-up.
void TrackListExporterMB::fail(const std::string& message) {
    failure_ = message;
    state_ = State::Failed;
    Log::error("Export failed: " + message);
}

bool TrackListExporterMB::loopSetting(TrackList& tl) const {
    if (tl.transport.loopButton) return tl.transport.loopButton->state;
    return tl.transport.myDirector && tl.transport.myDirector->wrapMode() == Director::WrapMode::Loop;
}

void TrackListExporterMB::cancelOutputRecording(TrackList& tl) {
    shouldConvertToMP3 = false;
    tl.transport.Stop();
}

// The intermediate WAV has a temporary name: start-up removes it should the app die before the
// MP3 is done.
Routine TrackListExporterMB::defaultExport(TrackList& tl, std::string exportName) {
    const std::string base = getAbsName("Vesmira " + exportName);
    co_await defaultExportTo(tl, vz::platform::TempFile::temporaryPathFor(base + ".wav"), base + ".mp3");
}

Routine TrackListExporterMB::highQualityExport(TrackList& tl, std::string exportName) {
    const std::string base = getAbsName("Vesmira " + exportName);
    co_await highQualityExportTo(tl, vz::platform::TempFile::temporaryPathFor(base + ".wav"), base + ".mp3");
}

Routine TrackListExporterMB::mixTimeline(TrackList& tl, bool& mixed) {
    mixed = false;
    failure_.clear();
    progress_ = 0;
    state_ = State::Mixing;
    exportingDirector = tl.transport.myDirector;
    Director* director = exportingDirector;
    if (!director) {
        fail("there is no player to export");
        co_return;
    }
    const double startTime = director->time();
    director->setTimeUpdate(Director::TimeUpdate::Manual);
    tl.transport.Stop();
    tl.transport.PlayOrPause(false);
    for (int i = 0; i < kStartFrames && !director->isPlaying(); ++i) co_await NextFrame{};

    bool started = director->isPlaying();
    if (started) {
        totalDirectorSamples_ = OfflineMixer::totalSamplesOf(director->duration());
        const Packs::PatternsPackSO* pack = editor_.packChoice().currentPack();
        mixer_.reset(pack ? pack->barSamples : 0, totalDirectorSamples_);
        // The same final limiter as the playback's.
        mixer_.setLimiter(director->engine().mixer().limiterEnabled());
        const auto t0 = std::chrono::steady_clock::now();
        co_await exportCompositionCells();
        mixSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    director->setTimeUpdate(Director::TimeUpdate::AudioClock);
    co_await NextFrame{};
    tl.transport.Stop();
    director->setTime(startTime);
    if (!started) {
        fail("the composition could not be played");
        co_return;
    }
    if (!failure_.empty()) {
        state_ = State::Failed;
        co_return;
    }
    if (totalDirectorSamples_ <= 0) {
        fail("the composition is empty");
        co_return;
    }
    mixed = true;
}

Routine TrackListExporterMB::defaultExportTo(TrackList& tl, std::string wavPath, std::string mp3Path) {
    bool mixed = false;
    co_await mixTimeline(tl, mixed);
    if (!mixed) co_return;

    state_ = State::Writing;
    {
        auto job = std::make_unique<WavExporterThreadedJob>();
        job->configure(wavPath, mixer_.takeExportSamples(), outputRate);
        job->Start();
        co_await job->WaitFor();
        if (auto written = job->Outcome(); !written) {
            deleteFileWithLog(wavPath);
            fail(written.failure().userMessage);
            co_return;
        }
    }
    co_await NextFrame{};
    setProgress(97);
    co_await NextFrame{};

    state_ = State::Encoding;
    {
        auto job = std::make_unique<MP3EncoderThreadedJob>();
        job->configure(wavPath, mp3Path);
        job->setJobs(mp3Jobs);
        job->Start();
        co_await job->WaitFor();
        if (auto encoded = job->Outcome(); !encoded) {
            deleteFileWithLog(wavPath);
            deleteFileWithLog(mp3Path);
            fail(encoded.failure().userMessage);
            co_return;
        }
    }
    setProgress(100);
    co_await NextFrame{};
    deleteFileWithLog(wavPath);
    lastExportFileName = fileNameOf(mp3Path);
    state_ = State::Done;
    co_await NextFrame{};
}

TrackListExporterMB::Stem& TrackListExporterMB::stemOf(int row) {
    auto at =
        std::lower_bound(stems_.begin(), stems_.end(), row, [](const Stem& s, int r) { return s.row < r; });
    if (at == stems_.end() || at->row != row) {
        Stem stem;
        stem.row = row;
        stem.pcm = std::make_shared<StemSource>(mixer_.barSamples(), mixer_.totalFrames());
        at = stems_.insert(at, std::move(stem));
    }
    return *at;
}

std::string TrackListExporterMB::Stem::fileName() const { return StemNames::fileName(row, groups); }

Routine TrackListExporterMB::stemsExport(TrackList& tl, std::string exportName) {
    const std::string mp3 = getAbsName(std::string(ExportFlow::FILE_PREFIX) + exportName + ".mp3");
    co_await stemsExportTo(tl, mp3, getAbsName(StemNames::folderFor(fileNameOf(mp3))));
}

namespace {
// Moves the finished set from `staging` to `folder`: the folder itself when there is none yet
// or it is empty, else file by file (replacing those of the same names). All or nothing: on
// failure what was moved is removed again, and `staging` is gone either way.
bool commitFolder(const fs::path& staging, const fs::path& folder, std::string& error) {
    std::error_code ec;
    const bool fresh = !fs::exists(folder, ec) || (fs::is_directory(folder, ec) && fs::is_empty(folder, ec));
    if (fresh) {
        fs::rename(staging, folder, ec);
        if (!ec) return true;
        error = "Cannot write " + folder.string() + ": " + ec.message();
        fs::remove_all(staging, ec);
        return false;
    }
    std::vector<fs::path> moved;
    for (const auto& entry : fs::directory_iterator(staging, ec)) {
        const fs::path to = folder / entry.path().filename();
        std::error_code mv;
        fs::rename(entry.path(), to, mv);
        if (mv) {
            error = "Cannot write " + to.string() + ": " + mv.message();
            for (const auto& m : moved) fs::remove(m, mv);
            fs::remove_all(staging, ec);
            return false;
        }
        moved.push_back(to);
    }
    fs::remove_all(staging, ec);
    if (ec) Log::warning("Cannot remove " + staging.string() + ": " + ec.message());
    return true;
}
}  // namespace

Routine TrackListExporterMB::stemsExportTo(TrackList& tl, std::string mixPath, std::string stemsFolder) {
    lastStemFiles_.clear();
    collectStems_ = true;
    progressShare_ = 0.3f;
    bool mixed = false;
    co_await mixTimeline(tl, mixed);
    collectStems_ = false;
    progressShare_ = 1.0f;
    std::vector<Stem> stems = std::move(stems_);
    stems_.clear();
    if (!mixed) co_return;

    state_ = State::Encoding;
    // Built beside the folder under a temporary name: start-up removes it should the app die.
    const fs::path staging = vz::platform::TempFile::temporaryPathFor(stemsFolder);
    std::error_code ec;
    fs::remove_all(staging, ec);
    if (!fs::create_directory(staging, ec)) {
        mixer_.takeExportSamples();
        fail("Cannot write " + stemsFolder + ": " + (ec ? ec.message() : "the folder could not be made"));
        co_return;
    }
    const bool mixInFolder = fs::path(mixPath).parent_path() == fs::path(stemsFolder);
    const fs::path mixTarget = mixInFolder ? staging / fs::path(mixPath).filename() : fs::path(mixPath);

    std::vector<StemsThreadedJob::Target> targets;
    std::vector<std::string> names;
    for (const Stem& stem : stems) {
        if (stem.pcm->empty()) continue;
        names.push_back(stem.fileName());
        targets.push_back({stem.pcm, (staging / names.back()).string()});
    }
    {
        // The mix as the WAV writer would store it, encoded from memory: the same MP3 as the
        // default export's.
        const std::vector<float> mix = mixer_.takeExportSamples();
        std::vector<int16_t> pcm(mix.size());
        vz::platform::WavHeader::toPcm16Bytes(mix, reinterpret_cast<uint8_t*>(pcm.data()));
        targets.push_back(
            {std::make_shared<vz::platform::MemoryPcm>(std::move(pcm), 2, outputRate), mixTarget.string()});
    }
    auto job = std::make_unique<StemsThreadedJob>();
    job->configure(std::move(targets));
    job->setJobs(mp3Jobs);
    job->Start();
    while (!job->Update()) {
        setProgress(30.0f + 70.0f * static_cast<float>(job->progress()));
        co_await NextFrame{};
    }
    if (auto encoded = job->Outcome(); !encoded) {
        fs::remove_all(staging, ec);
        // The user knows the folder by its final name, not by the one it was built under.
        std::string message = encoded.failure().userMessage;
        for (size_t at = message.find(staging.string()); at != std::string::npos;
             at = message.find(staging.string(), at + stemsFolder.size()))
            message.replace(at, staging.string().size(), stemsFolder);
        fail(message);
        co_return;
    }
    std::string error;
    if (!commitFolder(staging, stemsFolder, error)) {
        if (!mixInFolder) deleteFileWithLog(mixPath);
        fail(error);
        co_return;
    }
    setProgress(100);
    lastStemFiles_ = std::move(names);
    lastExportFileName = fileNameOf(mixPath);
    state_ = State::Done;
    co_await NextFrame{};
}

Routine TrackListExporterMB::exportCompositionCells() {
    Packs::PatternsPackSO* pack = editor_.packChoice().currentPack();
    vz::comp::CompositionPersistor* cp = editor_.cp;
    TrackList* tl = &grid_;
    const auto composition = cp ? cp->getCurrentComposition() : std::nullopt;
    if (!pack || !composition || pack->barSamples <= 0) {
        fail("no pack is open");
        co_return;
    }
    const std::vector<vz::orm::Track> tracks = vz::orm::Track::getTracks(composition->ID);
    stems_.clear();
    if (tl) tl->mix.sync();  // the rows' gains of this composition
    // The cells of one loop share its pattern row: each row is read once.
    std::map<int, std::optional<vz::orm::Pattern>> patterns;
    int counter = 0;
    for (const auto& track : tracks) {
        setProgress(static_cast<float>(counter) * 100.0f / static_cast<float>(tracks.size()));
        ++counter;
        for (const auto& cell : vz::orm::Cell::getCells(track)) {
            auto [known, added] = patterns.try_emplace(cell.patternID);
            if (added) known->second = cell.getPattern();
            const std::optional<vz::orm::Pattern>& pattern = known->second;
            Packs::AudioPatternSOPtr descriptor;
            std::string groupName = "Voice";  // a stem's name: the group's display name
            if (pattern && pattern->isVoice()) {
                auto* tile = tl ? tl->presenterAt({cell.colNumber, track.rowNumber, 0}) : nullptr;
                if (tile) descriptor = tile->audioPattern();
            } else if (pattern) {
                for (const auto& group : pack->groups) {
                    if (!group || group->assetName != pattern->groupName) continue;
                    group->createPatternsIfEmpty();
                    groupName = group->groupName;
                    if (pattern->numberInGroup >= 0 &&
                        static_cast<size_t>(pattern->numberInGroup) < group->patterns.size())
                        descriptor = group->patterns[static_cast<size_t>(pattern->numberInGroup)];
                    break;
                }
            }
            if (!descriptor || !descriptor->audioClip) {
                // Nothing on the grid plays for such a cell either: the mix leaves it out too.
                Log::warning("Export: the cell at column " + std::to_string(cell.colNumber) + ", row " +
                             std::to_string(track.rowNumber) + " has no audio; left out");
            } else if (const float gain = tl ? tl->mix.gain(track.rowNumber) : 1.0f; gain > 0.0f) {
                // A silent row (muted, or another soloed) adds nothing, as in the playback.
                if (cellBuffer.size() != 2 * static_cast<size_t>(pack->barSamples))
                    cellBuffer = createCellBuffer(*pack);
                // Unpaced, the mixer holds the clips and makes all the sums at the clamp, column by
                // column on several threads (the same bits); paced, each frame sums its own cell.
                if (framePacing)
                    mixer_.addCell(*descriptor->audioClip, cell.colNumber, pattern->isVoice(), cellBuffer,
                                   gain);
                else
                    mixer_.addCell(descriptor->audioClip, cell.colNumber, pattern->isVoice(), cellBuffer,
                                   gain);
                if (collectStems_ && stemOf(track.rowNumber)
                                             .pcm->addCell(descriptor->audioClip, cell.colNumber,
                                                           pattern->isVoice(), gain) > 0)
                    stemOf(track.rowNumber).groups.push_back(groupName);
            }
            if (framePacing) co_await NextFrame{};
        }
    }
    mixer_.clampTouched();
}

Routine TrackListExporterMB::highQualityExportTo(TrackList& tl, std::string wavPath, std::string mp3Path) {
    failure_.clear();
    progress_ = 0;
    state_ = State::Recording;
    exportingDirector = tl.transport.myDirector;
    Director* director = exportingDirector;
    if (!director || !outputRecorder) {
        fail(director ? "there is no recorder of the final mix" : "there is no player to export");
        co_return;
    }
    const double startTime = director->time();
    const bool loopWas = loopSetting(tl);
    tl.transport.Stop();

    auto* dialog = vz::UI::getDialog<vz::ExportProgressDialog>();
    if (dialog) {
        dialog->configure([this](TrackList& t) { cancelOutputRecording(t); }, &tl);
        dialog->progress(0);
        dialog->show();
    }
    shouldConvertToMP3 = true;
    // The timeline is built before the recording starts: the frames of its build would otherwise
    // be recorded as silence in front of the song.
    while (tl.transport.isBuildingTimeline()) co_await NextFrame{};
    co_await tl.transport.regenarateTimelineRoutine(false);
    if (!shouldConvertToMP3) {  // cancelled during the build
        if (dialog) dialog->hide();
        state_ = State::Cancelled;
        director->setTime(startTime);
        co_return;
    }
    if (auto recording = outputRecorder->StartRecording(wavPath); !recording) {
        if (dialog) dialog->hide();
        shouldConvertToMP3 = false;
        director->setTime(startTime);
        fail(recording.failure().userMessage);
        co_return;
    }
    // The song is played once: with looping on, the player would never end by itself.
    director->setWrapMode(Director::WrapMode::None);
    tl.transport.PlayOrPause(false);
    for (int i = 0; i < kStartFrames && !director->isPlaying() && shouldConvertToMP3; ++i)
        co_await NextFrame{};
    const bool started = director->isPlaying();
    director->setWrapMode(Director::WrapMode::None);  // a rebuild inside PlayOrPause puts the setting back
    while (director->isPlaying()) {
        const double d = director->duration();
        if (dialog) dialog->progress(d > 0 ? static_cast<float>(director->time() / d) : 0.0f);
        progress_ = dialog ? dialog->progress() : progress_;
        co_await WaitSeconds{0.1};
    }

    vz::UI::lockViews();
    const auto recorded = outputRecorder->StopRecording();
    if (dialog) dialog->progress(1);
    progress_ = 1;
    co_await NextFrame{};

    // Paused, not stopped: the app went to the background mid-song, and the recording holds
    // only part of it.
    const bool interrupted = started && director->state() == Director::State::Paused;
    if (!started && shouldConvertToMP3) {
        fail("the composition could not be played");
    } else if (interrupted && shouldConvertToMP3) {
        deleteFileWithLog(wavPath);
        fail("the recording was interrupted");
    } else if (!recorded && shouldConvertToMP3) {
        fail(recorded.failure().userMessage);
    } else if (shouldConvertToMP3) {
        state_ = State::Encoding;
        const auto r = WaveToMP3(wavPath, mp3Path, kMp3PresetAbr256);
        deleteFileWithLog(wavPath);
        if (r) {
            lastExportFileName = fileNameOf(mp3Path);
            state_ = State::Done;
        } else {
            deleteFileWithLog(mp3Path);
            fail(r.failure().userMessage);
        }
    } else {
        deleteFileWithLog(wavPath);
        state_ = State::Cancelled;
    }
    shouldConvertToMP3 = false;
    if (dialog) dialog->hide();
    vz::UI::unlockViews();
    co_await NextFrame{};
    tl.transport.setDirectorLoop(loopWas);
    tl.transport.preRecordLoopState = loopWas;
    director->setTime(startTime);
    tl.playPosition.moveIndicatorToTimePosition();
}

}  // namespace orlenti::Vesmira::comp::TrackList
