#include "editor/tiles/AudioPatternTilePresenter05f.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "appcore/Constants.h"
#include "appcore/Util.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/tiles/OneShotTilePlayer.h"
#include "editor/tiles/TileBar.h"
#include "editor/tiles/TileLabel.h"
#include "persistence/CompositionPersistor.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/grid/BoxCollider2D.h"
#include "platform/input/DragFollow.h"
#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/input/Selectable.h"
#include "platform/jobs/WorkerThread.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Node.h"
#include "platform/tween/Tweens.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
constexpr float kMaxWidth = static_cast<float>(Constants::TRACK_MAX_COL);  // 148, not 149

// Nearest whole number, halves to the even neighbour.
double roundHalfEven(double v) { return std::nearbyint(v); }
}  // namespace

void AudioPatternTilePresenter05f::setAudioPattern(Packs::AudioPatternSOPtr pattern) {
    audioPattern_ = std::move(pattern);
    refresh(0);
}

void AudioPatternTilePresenter05f::setWasAlreadySuccesfullyDropped(bool value) {
    dropped_ = value;
    renderStatic();
}

double AudioPatternTilePresenter05f::loopLengthSeconds() const {
    return audioPattern_ && audioPattern_->audioClip ? audioPattern_->audioClip->lengthSeconds() : 0;
}

float AudioPatternTilePresenter05f::getXScaleFactor(float audioClipLength) const {
    const TrackList* grid = TrackList::I;
    const double b = grid ? grid->playPosition.barLengthMs : 1600.0;
    const double cw = grid ? grid->cellWidth() : 1.0;
    return static_cast<float>(static_cast<double>(vz::Util::roundAudioLength(audioClipLength)) * cw * 1000.0 /
                              b);
}

Vec2 AudioPatternTilePresenter05f::getSizeOnTrack(float custom) const {
    // A custom length skips the half-unit rounding and the minimum of 1 used below, so a growing
    // bar can start near 0 and widen smoothly.
    if (custom > 0) return {std::clamp(getXScaleFactor(custom), 0.f, kMaxWidth), 1};
    // Without a clip, or with one of zero length, the tile is sized as if it held one second.
    const double len = loopLengthSeconds() > 0 ? loopLengthSeconds() : 1.0;
    const double s = getXScaleFactor(static_cast<float>(len));
    // Rounds up to half units while whole widths stay whole: 1.1 gives 2.7, then 3, then 1.5; 2
    // gives 4.5, which goes to the even 4 and so back to 2. Rounding halves upwards would turn
    // that 2 into 2.5.
    const float w = static_cast<float>(roundHalfEven(2 * s + 0.5) / 2);
    return {std::clamp(w, 1.f, kMaxWidth), 1};
}

void AudioPatternTilePresenter05f::applyBarSize(Vec2 size) {
    // Remembered for the play marker's position and the press animation, so that both follow the
    // width last drawn.
    barWidth_ = size.x;
    if (tileImage) tileImage->size = size;
    // The collider covers the bar as drawn; it lives on the bar's node, whose origin is the
    // bar's left end.
    if (patternCollider) {
        // The floor keeps the collider from having zero width when a custom length gives a bar of
        // width 0. The offset is its centre: a bar 3 wide is centred at 1.5.
        patternCollider->size = {std::max(size.x, 0.001f), size.y};
        patternCollider->offset = {size.x / 2, 0};
    }
}

void AudioPatternTilePresenter05f::refresh(float custom) {
    if (tileImage) {
        tileImage->image = audioPattern_ ? audioPattern_->sprite : nullptr;
        if (TrackList::I && audioPattern_) {
            const AudioPatternTileTemplate& t = TrackList::I->presenterTemplate;
            tileImage->color = t.colorFor(*audioPattern_);
            // Dark text on light group colours, white on dark ones.
            const Color label = t.labelColorOn(tileImage->color);
            if (patternNumberLabel) patternNumberLabel->color = label;
            if (patternNameLabel) patternNameLabel->color = label;
        }
    }
    const Vec2 size = getSizeOnTrack(custom);
    const float w = size.x;
    applyBarSize(size);
    if (patternNameLabel) {
        // The name's box spans the whole bar and is centred on it, so it has to follow each change
        // of width.
        patternNameLabel->box.x = w;
        patternNameLabel->offset.x = w / 2;
    }
    if (patternNumberLabel)
        patternNumberLabel->text = audioPattern_ ? audioPattern_->numberInGroupText() : "";
    if (patternNameLabel) patternNameLabel->text = audioPattern_ ? audioPattern_->patternMark : "";
    if (patternNameLabel) patternNameLabel->setEnabled(w >= 1);
    if (isVoice()) {
        // A recording's bar stays hidden until it has a live length to show or its load has ended.
        // reloadAudioClip() therefore sets the flag before it calls refresh(0).
        if (tileImage) tileImage->setEnabled(custom != 0 || voiceFileAlreadyWasLoaded);
        if (patternNameLabel) patternNameLabel->setEnabled(w >= 1);
        if (patternNumberLabel) patternNumberLabel->setEnabled(w >= 1);
        calculatePlayIndicatorPosition();
    }
}

void AudioPatternTilePresenter05f::calculatePlayIndicatorPosition() {
    if (!playAnimIndicatorGO || !tileImage) return;
    const Vec3 bar = tileImage->node().position;  // local to the tile, as the marker is
    // Just past the bar's right end: a bar starting at x -0.5 and 2 wide puts the marker at -0.5 +
    // 2 + 0.03 = 1.53.
    playAnimIndicatorGO->position = {bar.x + barWidth_ + 0.03f, bar.y + 0.345f, bar.z};
}

void AudioPatternTilePresenter05f::setDrawLayer(const char* layer) {
    // The labels live on the bar's node and draw on its layer.
    if (tileImage) tileImage->node().layer = layer;
}

void AudioPatternTilePresenter05f::renderStatic() {
    if (dragTranslate) {
        dragTranslate->removeAllFingers();
        dragTranslate->setEnabled(false);
    }
    // From here on the tile no longer counts as dragged, so a caller that depends on dragFinger
    // must test it before calling renderStatic(), as OnSelectUpHandler() does.
    dragFinger.reset();
    setDrawLayer("Default");
    applyBarSize(getSizeOnTrack(0));
    if (tileImage) tileImage->node().scale = {1, 1, 1};
}

void AudioPatternTilePresenter05f::renderDraggable() {
    if (dragTranslate) dragTranslate->setEnabled(true);
    setDrawLayer("Patterns");
    applyBarSize(getSizeOnTrack(0));
    const float k = Constants::SCALE_ON_DRAG_FACTOR;
    // The drag scale goes on the bar's node, so the bar, its labels and its collider grow together
    // from the left end. The tile's own scale is left to the press animation.
    if (tileImage) tileImage->node().scale = {k, k, k};
}

void AudioPatternTilePresenter05f::StartDragFromCode(Finger& finger) {
    dragFinger = &finger;
    if (dragTranslate) dragTranslate->addFinger(finger);
    if (TrackList::I) TrackList::I->dragging.addToDragging();
    renderDraggable();
    leanSelect(finger);
}

void AudioPatternTilePresenter05f::leanSelect(Finger& finger) {
    if (tileSelectable) tileSelectable->select(finger);
}

void AudioPatternTilePresenter05f::OnFingerHeldDownHandler(Finger& finger) {
    if (!tileSelectable || !tileSelectable->isSelectedBy(finger)) return;
    if (dragFinger) return;  // already being dragged
    if (TrackList::I) TrackList::I->dragging.beginDragLogic(finger, this);
}

Routine AudioPatternTilePresenter05f::pickUpOnMove(FingerRef ref) {
    const float far = Input::settings().tapMaxMove * Input::thresholdScale();
    for (;;) {
        co_await NextFrame{};
        Finger* f = ref.get();
        if (!f || !f->down || f->held || !isLooseCopy() || !tileSelectable ||
            !tileSelectable->isSelectedBy(*f))
            co_return;  // lifted (a tap: the popup), held (the hold picks it up) or taken otherwise
        if (f->maxMoveFromStart <= far) continue;
        TrackList* grid = TrackList::I;
        if (!grid) co_return;
        // The way the finger went before this, so that the copy keeps its place under it.
        if (dragTranslate) {
            Vec3 d = dragTranslate->screenDepth.convertDelta(f->startScreenPosition, f->screenPosition,
                                                             dragTranslate->camera);
            d.z = 0;
            node().setWorldPosition(node().worldPosition() + d);
        }
        grid->dragging.beginDragLogic(*f, this);
        co_return;
    }
}

void AudioPatternTilePresenter05f::OnSelectUpHandler(Finger& finger) {
    if (!dragFinger || !(dragFinger == &finger)) return;
    renderStatic();
    if (TrackList::I) TrackList::I->dragging.tryDropPatternLogic(finger, this);
}

void AudioPatternTilePresenter05f::OnFingerTapHandler(Finger& finger) {
    TrackList* grid = TrackList::I;
    if (!grid) return;
    if (!grid->transport.isPlaying()) {
        press_.kill();
        Node* n = &node();
        n->scale = {1, 1, n->scale.z};
        const Vec3 to{0.93f * (1 + 2 * barWidth_ * 0.0007f), 0.93f, n->scale.z};
        NodeRef ref(n);
        press_ = Tweens::to<Vec3>(
                     [ref] {
                         return ref ? ref->scale : Vec3{1, 1, 1};
                     },
                     [ref](Vec3 v) {
                         if (ref) ref->scale = v;
                     },
                     to, 0.2f)
                     .setEase(Ease::Flash)
                     .setTarget(this)
                     .setAlive([ref] { return static_cast<bool>(ref); })
                     .onComplete([ref] {
                         if (ref) ref->scale = {1, 1, ref->scale.z};
                     });
    }
    if (playAnimIndicatorGO && playAnimIndicatorGO->activeSelf()) {
        auto* editor = vz::comp::TrackListEditorMB::I;
        if (editor && editor->oneShotPlayingIndicator) editor->oneShotPlayingIndicator->Play(this);
        return;
    }
    grid->tilePopup.showPatternPopup(finger, this);
}

Routine AudioPatternTilePresenter05f::reloadAudioClip() {
    if (!audioPattern_) co_return;
    // The coroutine holds its own reference, so the clip goes to the pattern whose file was read
    // even if setAudioPattern() replaces audioPattern_ during the wait.
    Packs::AudioPatternSOPtr pattern = audioPattern_;
    const auto path = vz::comp::CompositionPersistor::voiceFilePath(pattern->groupName);
    std::shared_ptr<const AudioClip> clip;
    if (path) {
        // The worker writes to a slot it shares ownership of, and the coroutine reads it only
        // after isDone(), so the pattern itself is never touched from the other thread.
        auto result = std::make_shared<std::shared_ptr<const AudioClip>>();
        const std::string file = *path;
        WorkerThread worker([result, file](const std::atomic<bool>&) { *result = AudioClip::load(file); });
        // The worker is a local of the coroutine and so lives in its frame, which keeps the
        // captured reference valid across the suspension.
        co_await WaitUntil{[&worker] { return worker.isDone(); }};
        clip = *result;
    }
    if (clip) {
        pattern->audioClip = clip;
    } else {
        // Shown anyway (one second wide), so that the user can see and remove it.
        Log::error("AudioPatternTilePresenter05f: cannot load the recording \"" + pattern->groupName + "\"");
    }
    // Set after a failed load too, since refresh() would otherwise keep the bar hidden.
    voiceFileAlreadyWasLoaded = true;
    refresh(0);
}

int AudioPatternTilePresenter05f::patternID() const { return audioPattern_ ? audioPattern_->patternID : 0; }
std::string AudioPatternTilePresenter05f::groupName() const {
    return audioPattern_ ? audioPattern_->groupName : "";
}
std::string AudioPatternTilePresenter05f::patternMark() const {
    return audioPattern_ ? audioPattern_->patternMark : "";
}
std::string AudioPatternTilePresenter05f::numberInGroupText() const {
    return audioPattern_ ? audioPattern_->numberInGroupText() : "";
}

void AudioPatternTilePresenter05f::onEnable() {
    if (!tileSelectable) tileSelectable = node().getComponent<Selectable>();
    if (!dragTranslate) dragTranslate = node().getComponent<DragFollow>();
    if (!tileSelectable) return;
    whileEnabled(tileSelectable->onTap.connect([this](Finger& f) { OnFingerTapHandler(f); }));
    whileEnabled(tileSelectable->onHeldDown.connect([this](Finger& f) { OnFingerHeldDownHandler(f); }));
    whileEnabled(tileSelectable->onSelectUp.connect([this](Finger& f) { OnSelectUpHandler(f); }));
    whileEnabled(tileSelectable->onSelect.connect([this](Finger& f) {
        if (isLooseCopy()) startRoutine(pickUpOnMove(FingerRef(&f)));
    }));
}

void AudioPatternTilePresenter05f::onDisable() {
    if (!tileSelectable) return;
}

void AudioPatternTilePresenter05f::onDestroy() {
    press_.kill();
    // A tile destroyed while dragged no longer counts as a drag.
    if (dragFinger && TrackList::I) TrackList::I->dragging.removeFromDragging();
    dragFinger.reset();
}

}  // namespace orlenti::Vesmira::comp::TrackList
