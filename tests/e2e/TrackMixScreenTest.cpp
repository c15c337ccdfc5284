// The mix controls on the editor screen, tapped as a user does: a row's header opens its popup,
// mute, solo and the volume slider change the row through the grid's one entry (stored, heard,
// shown on the header); the read-outs follow the play position; the go-to-start button returns
// to the start; the limiter switch in More; the state dump's "mix" and "position".
#include "appcore/MasterLimiter.h"
#include "e2e/ScreensFixture.h"
#include "editor/screen/TrackMixPopup.h"
#include "persistence/TrackMix.h"
#include "platform/audio/AudioEngine.h"
#include "platform/render/UIText.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupManager.h"
#include "scenes/SessionDump.h"

namespace {

using namespace vz;
using namespace vz::platform;
using orlenti::Vesmira::comp::TrackList::TrackList;
using orlenti::Vesmira::comp::TrackList::TrackMixPopup;
using vz::test::ScreensTest;

class TrackMixScreenTest : public ScreensTest {
protected:
    static bool popupUp() {
        auto v = PopupManager::visiblePopups();
        return std::find(v.begin(), v.end(), TrackMixPopup::POPUP_NAME) != v.end();
    }
    static std::string text(const std::string& path) {
        Node* n = Node::findByPath(path);
        auto* t = n ? n->getComponent<UIText>() : nullptr;
        return t ? t->text : "<none>";
    }
    static std::string toast() {
        Node* n = Node::findByPath("UndoToast");
        if (!n || !n->activeInHierarchy()) return "";
        auto* l = n->getComponentInChildren<Label>();
        return l ? l->text : "";
    }
};

TEST_F(TrackMixScreenTest, AHeaderOpensItsRowsPopupWhoseControlsChangeStoreAndShowTheRow) {
    ASSERT_TRUE(openEditor(0));
    dragToCell("PatternsTV/Cell 0", 0, 12);
    int row = -1;
    for (int y = 0; y < 15 && row < 0; ++y)
        if (TrackList::I->presenterAt({0, y, 0})) row = y;
    ASSERT_GE(row, 0);
    const std::string header = "TrackHeader " + std::to_string(row);
    ASSERT_NE(Node::findByPath(header), nullptr);
    EXPECT_EQ(text(header + "/State"), "");
    tap(header);
    app->frames(20);
    ASSERT_TRUE(popupUp());
    EXPECT_EQ(text("TrackMixPopup/Card/Title"), "Track " + std::to_string(row + 1));

    tap("TrackMixPopup/Card/MuteButton");
    EXPECT_TRUE(TrackList::I->mix.setting(row).mute);
    EXPECT_EQ(TrackList::I->transport.audioSources[static_cast<size_t>(row)]->gain(), 0.0f);
    EXPECT_EQ(text(header + "/State"), "M");
    tap("TrackMixPopup/Card/SoloButton");
    EXPECT_TRUE(TrackList::I->mix.setting(row).solo);
    EXPECT_EQ(TrackList::I->mix.gain(row), 1.0f);  // a solo beats a mute
    EXPECT_EQ(text(header + "/State"), "S");
    // The slider's middle is 75 %.
    tap("TrackMixPopup/Card/VolumeSlider");
    EXPECT_NEAR(TrackList::I->mix.setting(row).volume, 0.75f, 0.011f);
    EXPECT_EQ(text("TrackMixPopup/Card/VolumeValue"), "75 %");
    EXPECT_EQ(text(header + "/State"), "S");
    const auto stored = orm::TrackMix::getAll(editor().cp->composition.ID);
    ASSERT_TRUE(stored && stored->size() == 1);
    EXPECT_EQ((*stored)[0].rowNumber, row);
    EXPECT_EQ((*stored)[0].solo, 1);

    const auto dump = scenes::SessionDump::build();
    EXPECT_EQ(dump["mix"]["limiter"], true);
    EXPECT_EQ(dump["mix"]["tracks"][static_cast<size_t>(row)]["solo"], true);
    EXPECT_EQ(dump["mix"]["tracks"][static_cast<size_t>(row)]["mute"], true);
    tap("TrackMixPopup/Card/CloseButton");
    app->frames(20);
    EXPECT_FALSE(popupUp());
}

// Each tap is one step: undo gives back the gain the mixer applies, the header, the stored row,
// and the toast names the change.
TEST_F(TrackMixScreenTest, UndoAndRedoOfMuteAndSoloReachTheMixerTheHeaderAndTheStoredRow) {
    ASSERT_TRUE(openEditor(0));
    dragToCell("PatternsTV/Cell 0", 0, 12);
    int row = -1;
    for (int y = 0; y < 15 && row < 0; ++y)
        if (TrackList::I->presenterAt({0, y, 0})) row = y;
    ASSERT_GE(row, 0);
    const int other = row == 0 ? 1 : 0;
    const std::string header = "TrackHeader " + std::to_string(row);
    const std::string track = "track " + std::to_string(row + 1);
    auto gain = [](int r) { return TrackList::I->transport.audioSources[static_cast<size_t>(r)]->gain(); };
    auto storedRow = [&] {
        const auto all = orm::TrackMix::getAll(editor().cp->composition.ID);
        EXPECT_TRUE(all.has_value());
        for (const auto& m : all.value_or(std::vector<orm::TrackMix>{}))
            if (m.rowNumber == row) return std::make_pair(m.mute, m.solo);
        return std::make_pair(-1, -1);
    };
    tap(header);
    app->frames(20);
    ASSERT_TRUE(popupUp());
    tap("TrackMixPopup/Card/MuteButton");
    tap("TrackMixPopup/Card/SoloButton");
    tap("TrackMixPopup/Card/CloseButton");
    app->frames(20);
    ASSERT_FALSE(popupUp());
    EXPECT_EQ(gain(row), 1.0f);
    EXPECT_EQ(gain(other), 0.0f);  // not soloed while another row is

    tap("UndoButton");
    app->frames(2);
    EXPECT_EQ(toast(), "Soloed " + track + " undone");
    EXPECT_EQ(gain(row), 0.0f);
    EXPECT_EQ(gain(other), 1.0f);
    EXPECT_EQ(text(header + "/State"), "M");
    EXPECT_EQ(storedRow(), std::make_pair(1, 0));
    tap("UndoButton");
    app->frames(2);
    EXPECT_EQ(toast(), "Muted " + track + " undone");
    EXPECT_EQ(gain(row), 1.0f);
    EXPECT_EQ(text(header + "/State"), "");
    EXPECT_EQ(storedRow(), std::make_pair(0, 0));
    EXPECT_FALSE(TrackList::I->mix.setting(row).mute);
    tap("RedoButton");
    app->frames(2);
    EXPECT_EQ(toast(), "Muted " + track + " redone");
    EXPECT_EQ(gain(row), 0.0f);
    EXPECT_EQ(text(header + "/State"), "M");
    EXPECT_EQ(storedRow(), std::make_pair(1, 0));
}

TEST_F(TrackMixScreenTest, ReadOutsFollowThePlayPositionAndGoToStartReturnsThere) {
    ASSERT_TRUE(openEditor(0));
    dragToCell("PatternsTV/Cell 0", 0, 12);
    const int barMs = TrackList::I->playPosition.barLengthMs;
    const int bpm = editor().packChoice().currentPack()->tempo;
    app->frames(2);
    EXPECT_EQ(text("TopBar/Position"), "Bar 1 \u00b7 Beat 1");
    EXPECT_EQ(text("Transport/Tempo"), std::to_string(bpm) + " BPM");
    TrackList::I->transport.seekToCol(2);
    app->frames(2);
    EXPECT_EQ(text("TopBar/Position"), "Bar 3 \u00b7 Beat 1");
    auto dump = scenes::SessionDump::build();
    EXPECT_EQ(dump["position"]["bar"], 3);
    EXPECT_EQ(dump["position"]["beat"], 1);
    EXPECT_EQ(dump["position"]["bpm"], bpm);
    // Three quarters into the first bar: its fourth beat.
    TrackList::I->transport.myDirector->setTimeFrames(Frames::fromSeconds(0.76 * barMs / 1000.0));
    TrackList::I->playPosition.moveIndicatorToTimePosition();
    app->frames(2);
    EXPECT_EQ(text("TopBar/Position"), "Bar 1 \u00b7 Beat 4");
    TrackList::I->transport.seekToCol(5);
    tap("GoToStartButton");
    EXPECT_NEAR(TrackList::I->playPosition.indicatorTimePos, 0.0f, 1e-4);
    EXPECT_TRUE(TrackList::I->playPosition.isIndicatorAtStartPos());
}

TEST_F(TrackMixScreenTest, TheLimiterSwitchInMoreIsOnByDefaultKeptAndGivenToTheEngine) {
    EXPECT_TRUE(MasterLimiter::isOn());
    EXPECT_TRUE(Engine::instance().audio().mixer().limiterEnabled());
    tap("MoreTab");
    app->frames(30);
    tap("LimiterSwitch");
    EXPECT_FALSE(MasterLimiter::isOn());
    EXPECT_FALSE(Engine::instance().audio().mixer().limiterEnabled());
    EXPECT_EQ(Prefs::getInt(MasterLimiter::ENABLED_KEY, 1), 0);
    EXPECT_EQ(scenes::SessionDump::build()["mix"]["limiter"], false);
    tap("LimiterSwitch");
    EXPECT_TRUE(Engine::instance().audio().mixer().limiterEnabled());
}

}  // namespace
