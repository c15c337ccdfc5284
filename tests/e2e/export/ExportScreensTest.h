#pragma once
// The screens with an open pack's grid to export: two tiles laid down with fingers, and the mix
// the default export should make of them, to compare a decoded MP3 with.
#include <cmath>
#include <span>

#include "e2e/ScreensFixture.h"
#include "export/OfflineMixer.h"

namespace vz::test {

class ExportScreensTest : public ScreensTest {
protected:
    using OfflineMixer = orlenti::Vesmira::comp::TrackList::OfflineMixer;

    // Two one-pattern tiles of different groups, on rows 12 and 10.
    void placeTiles() {
        dragToCell("PatternsTV/Cell 0", 0, 12);
        tap("GroupsTV/Cell 1");
        app->frames(2);
        dragToCell("PatternsTV/Cell 0", 1, 10);
        ASSERT_EQ(tilesOnGrid(), 2);
    }
    // The grid's tiles mixed the way the default export mixes them (the player's timeline must
    // have been built: its length is the mix's).
    static OfflineMixer offlineMix() {
        OfflineMixer mix;
        mix.reset(editor().packChoice().currentPack()->barSamples,
                  OfflineMixer::totalSamplesOf(TrackList::I->transport.myDirector->duration()));
        std::vector<float> bar;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 149; ++x)
                if (auto* t = TrackList::I->presenterAt({x, y, 0}))
                    mix.addCell(*t->audioPattern()->audioClip, x, t->isVoice(), bar);
        mix.clampTouched();
        return mix;
    }
    // Signal to noise of decoded 16-bit samples against the float mix, in dB (0 when the mix
    // is silent).
    static double snrDb(const std::vector<int16_t>& decoded, std::span<const float> want) {
        double signal = 0, noise = 0;
        for (size_t i = 0; i < want.size() && i < decoded.size(); ++i) {
            const double d = decoded[i] / 32768.0 - want[i];
            signal += double(want[i]) * want[i];
            noise += d * d;
        }
        return signal > 0 ? 10 * std::log10(signal / std::max(noise, 1e-12)) : 0.0;
    }
};

}  // namespace vz::test
