// A voice take in the export: recorded through the headless microphone over the song, then
// exported; its tail shorter than a bar is in the MP3, where a regular loop's would be dropped.
#include <cmath>

#include "e2e/export/ExportScreensTest.h"
#include "export/TrackListExporterMB.h"
#include "platform/codec/AudioDecoder.h"
#include "platform/mic/headless/HeadlessMicBackend.h"
#include "support/WavTestFiles.h"
#include "voice/VoicePatternRecorder.h"

namespace {

using namespace vz;
using namespace vz::platform;
using orlenti::Vesmira::comp::TrackList::TrackList;
using orlenti::Vesmira::comp::TrackList::TrackListExporterMB;
using vz::comp::VoicePatternRecorder;
using vz::test::ExportScreensTest;
using RecState = VoicePatternRecorder::State;

class VoiceExportTest : public ExportScreensTest {};

TEST_F(VoiceExportTest, ARecordingsTailShorterThanABarIsExported) {
    // The microphone hears a steady tone.
    std::vector<int16_t> tone(4 * 44100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 330.0 * static_cast<double>(i) / 44100));
    HeadlessMicSource mic;
    mic.kind = HeadlessMicSource::Kind::File;
    mic.file = (tmp->path / "tone.wav").string();
    test::writeMonoWav(mic.file, tone);
    Engine::instance().installMicrophone(&mic);
    ASSERT_TRUE(openEditor(0));
    dragToCell("PatternsTV/Cell 0", 0, 11);

    auto state = [] { return VoicePatternRecorder::I ? VoicePatternRecorder::I->state() : RecState::Idle; };
    tap("MicButton");
    ASSERT_TRUE(app->until([&] { return state() == RecState::Recording; }));
    // About one bar and a half (bars of 1.6 s).
    app->frames(150);
    tap("MicButton");
    ASSERT_TRUE(app->until([&] { return state() == RecState::Idle; }));
    // The saved take is read back into its tile on a worker: wait for it (slow under sanitizers).
    int col = -1;
    auto voiceTile = [&] {
        col = -1;
        for (int x = 0; x < 149 && col < 0; ++x)
            if (editor().cp->getPresenterAtGridXY(x, 14)) col = x;
        auto* t = col < 0 ? nullptr : TrackList::I->presenterAt({col, 14, 0});
        return t && t->isVoice() && t->audioPattern() && t->audioPattern()->audioClip ? t : nullptr;
    };
    ASSERT_TRUE(app->until([&] { return voiceTile() != nullptr; }, 1200));
    ASSERT_GE(col, 0);
    auto* voice = voiceTile();
    ASSERT_TRUE(voice && voice->isVoice() && voice->audioPattern() && voice->audioPattern()->audioClip);
    const int barSamples = editor().packChoice().currentPack()->barSamples;
    const int64_t take = voice->audioPattern()->audioClip->frames().count();
    ASSERT_GT(take, barSamples);
    ASSERT_LT(take, 2 * barSamples);

    app->frames(30);
    tap("ExportButton");
    app->frames(20);
    tap("TrackNameInputDialog/ConfirmButton");
    ASSERT_TRUE(app->until([] { return !TrackListExporterMB::I->isExporting(); }, 3000));
    auto& exporter = *TrackListExporterMB::I;
    ASSERT_EQ(exporter.state(), TrackListExporterMB::State::Done) << exporter.lastFailure();
    const auto decoded = AudioDecoder::decodeFile(exporter.getAbsName(exporter.lastExportFileName));
    ASSERT_TRUE(decoded.has_value());

    const OfflineMixer mix = offlineMix();
    EXPECT_EQ(decoded->frames(), mix.totalFrames());
    EXPECT_GT(snrDb(decoded->samples, mix.exportSamples()), 20.0);
    // The tail's column: the tone is there, in the mix and in the file.
    const size_t from = static_cast<size_t>(col + 1) * barSamples * 2;
    const size_t to = from + static_cast<size_t>(take - barSamples) * 2 * 8 / 10;
    ASSERT_LE(to, decoded->samples.size());
    double energy = 0;
    for (size_t i = from; i < to; ++i) energy += std::abs(decoded->samples[i]);
    EXPECT_GT(energy / static_cast<double>(to - from), 1000.0) << "the tail is missing";
}

}  // namespace
