#include "editor/grid/TilePopup.h"

#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/tiles/OneShotTilePlayer.h"
#include "editor/tiles/PatternPopup.h"
#include "persistence/CompositionPersistor.h"
#include "platform/core/Log.h"
#include "platform/input/Finger.h"
#include "platform/scene/Node.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/UIPopup.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

void TilePopup::setUiPatternPopup(UIPopup* popup) {
    _uiPatternPopup = popup;
    patternPopup = popup ? popup->node().getComponentInChildren<PatternPopup>(true) : nullptr;
}

void TilePopup::showPatternPopup(Finger& finger, AudioPatternTilePresenter05f* presenter) {
    if (grid_.transport.isPlaying() || _uiPatternPopup) return;
    UIPopup* popup = PopupManager::get("PatternPopup");
    if (!popup) return;
    setUiPatternPopup(popup);
    if (!patternPopup) {
        Log::error("TrackList: the popup \"PatternPopup\" has no PatternPopup part");
        setUiPatternPopup(nullptr);
        return;
    }
    patternPopup->setTarget(finger.screenPosition, presenter);
    patternPopup->setActions([this] { playPattern(); }, [this] { duplicatePattern(); },
                             [this] { removePattern(); });
    popup->show();
}

void TilePopup::playPattern() {
    AudioPatternTilePresenter05f* tile = patternPopup ? patternPopup->presenter() : nullptr;
    auto* oneShot = grid_.editor().oneShotPlayingIndicator;
    if (tile && oneShot) oneShot->Play(tile);
    if (_uiPatternPopup) _uiPatternPopup->hide();
}

void TilePopup::duplicatePattern() {
    AudioPatternTilePresenter05f* tile = patternPopup ? patternPopup->presenter() : nullptr;
    if (tile) {
        const Vec3 p = tile->node().worldPosition();
        AudioPatternTilePresenter05f* copy = grid_.newPresenterAt({p.x + 0.3f, p.y + 0.3f, p.z - 1});
        copy->setAudioPattern(tile->audioPattern());
        if (copy->isVoice()) copy->startRoutine(copy->reloadAudioClip());
        onPatternDuplicated.dispatch(copy);
    }
    if (_uiPatternPopup) _uiPatternPopup->hide();
}

void TilePopup::removePattern() {
    AudioPatternTilePresenter05f* tile = patternPopup ? patternPopup->presenter() : nullptr;
    if (tile) {
        auto* cp = grid_.persistor();
        if (tile->wasAlreadySuccesfullyDropped() && cp && grid_.presenterAt(tile->gridPos()) == tile) {
            if (cp->destroyPresenterAtGridPos(tile->gridPos(), true)) {
                cp->trackListWasChanged(true);
                // Like a drop: a playing song stops sounding the removed tile at once.
                if (grid_.transport.isPlaying()) grid_.transport.PlayOrPause(false);
            }
        } else {
            tile->node().destroy();
        }
    }
    if (_uiPatternPopup) _uiPatternPopup->hide();
}

void TilePopup::PatternPopupHideCallback() { setUiPatternPopup(nullptr); }

void TilePopup::confirmClearTrackList() {
    grid_.transport.Pause();
    PopupManager::showPopup("ClearTrackListConfirmationPopup");
}

void TilePopup::startClearAllButtonRenderCheck() {
    // Waits one frame; the clear-all button keeps the look the scene gives it.
    grid_.startRoutine([]() -> Routine { co_await NextFrame{}; }());
}

}  // namespace orlenti::Vesmira::comp::TrackList
