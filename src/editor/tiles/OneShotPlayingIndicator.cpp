#include "editor/tiles/OneShotPlayingIndicator.h"

#include <array>
#include <cmath>
#include <string>

#include "appcore/AnalyticsManager.h"
#include "appcore/AppSignals.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "palette/OneShotPreviewCell.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Node.h"
#include "platform/services/Engine.h"
#include "platform/tween/Tweens.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

namespace {
// One animation cycle: every step of table h once.
constexpr double kCycleSeconds = 1.8;
// kCycleSeconds is written by hand for nine steps, so a change to the step count stops the build
// here until the two agree again.
static_assert(OneShotPlayingIndicator::PA::stepsCount == 9);
}  // namespace

// The added cycle makes the bars outlast the sound, leaving stop() to end them: 4 s / 1.8 is 2.22,
// which rounds to 2 and gives 3 cycles, or 5.4 s.
int OneShotPlayingIndicator::animationCycles(double clipLengthSeconds) {
    // Converting NaN, infinity or a huge negative value to int would be undefined; such lengths
    // count as 0 and give one cycle.
    if (!std::isfinite(clipLengthSeconds) || clipLengthSeconds < 0) clipLengthSeconds = 0;
    // The default rounding mode sends halves to the even neighbour.
    return static_cast<int>(std::nearbyint(clipLengthSeconds / kCycleSeconds)) + 1;
}

bool OneShotPlayingIndicator::isPlaying() const { return oneShotAS && oneShotAS->isPlaying(); }

void OneShotPlayingIndicator::awake() {
    // Created once and kept, so waking with a source already set does not add another to the
    // engine.
    if (!oneShotAS) oneShotAS = Engine::instance().audio().createSource("one-shot preview");
}

void OneShotPlayingIndicator::onEnable() {
    whileEnabled(Signals::get<vz::StopAllPreviewPlaying>().connect([this] { stop(); }));
    whileEnabled(Signals::get<AppSentToBackground>().connect([this] { stop(); }));
}

void OneShotPlayingIndicator::onDestroy() {
    // Their callbacks point here; the source belongs to the engine and is left alone.
    audioClipWaiter.kill();
    animSequence.kill();
}

void OneShotPlayingIndicator::Play(const std::shared_ptr<const AudioClip>& audioClip) {
    // Has to be read before stop(), which clears the source's clip. It makes a second Play() of
    // the same clip act as a switch: the preview stops and does not start again.
    const bool wasLoaded = audioClip && oneShotAS && oneShotAS->clip() == audioClip;
    stop();
    if (wasLoaded || !audioClip || !oneShotAS) return;
    oneShotAS->setClip(audioClip);
    oneShotAS->play();
    // Ends the preview at the clip's length, which also releases the clip and hides the bars.
    audioClipWaiter = Tweens::delayedCall(static_cast<float>(audioClip->lengthSeconds()), [this] {
                          stop();
                      }).setTarget(this);
}

void OneShotPlayingIndicator::Play(OneShotPreviewCell* patternTVCell) {
    if (!patternTVCell) return;
    const Packs::AudioPatternSOPtr& p = patternTVCell->audioPatternSO();
    Play(p ? p->audioClip : nullptr);
    // If the call above stopped the same clip or had none to play, isPlaying() is false and no
    // bars start.
    playAnimation(patternTVCell);
    if (p) {
        // "({0}){1}:{2}:{3}", appended piecewise (gcc 12 misreads the chained form as overlapping).
        std::string line = "(";
        line += std::to_string(p->patternID);
        line += ')';
        line += p->packName;
        line += ':';
        line += p->groupName;
        line += ':';
        line += std::to_string(p->numberInGroup);
        Log::info(line);
    }
    vz::AnalyticsManager::LogFirstPlayPattern();
}

void OneShotPlayingIndicator::Play(AudioPatternTilePresenter05f* presenter) {
    if (!presenter) return;
    const Packs::AudioPatternSOPtr& p = presenter->audioPattern();
    Play(p ? p->audioClip : nullptr);
    playAnimation(presenter);
    vz::AnalyticsManager::LogFirstPlayPattern();
}

void OneShotPlayingIndicator::playAnimation(OneShotPreviewCell* patternTVCell) {
    if (!patternTVCell || !isPlaying()) return;
    const Packs::AudioPatternSOPtr& p = patternTVCell->audioPatternSO();
    // NodeRefs are copied into the callbacks, so if a cell's node goes away during the animation
    // the getter returns 0 and the setter does nothing.
    const std::array<NodeRef, 3> bars{patternTVCell->indicator1, patternTVCell->indicator2,
                                      patternTVCell->indicator3};
    startBars(
        p && p->audioClip ? p->audioClip->lengthSeconds() : 0,
        [bars](int b) {
            Node* n = bars[b].get();
            return n ? n->rect.sizeDelta.y : 0.f;
        },
        [bars](int b, float v) {
            if (Node* n = bars[b].get()) n->rect.sizeDelta.y = v;
        },
        CELL_LEVEL_HEIGHT,
        [bars](bool on) {
            for (const NodeRef& r : bars)
                if (Node* n = r.get()) n->setActive(on);
        });
}

void OneShotPlayingIndicator::playAnimation(AudioPatternTilePresenter05f* presenter) {
    if (!presenter || !isPlaying()) return;
    const Packs::AudioPatternSOPtr& p = presenter->audioPattern();
    auto nodeOf = [](SpriteRenderer* s) -> NodeRef { return s ? &s->node() : nullptr; };
    const std::array<NodeRef, 3> bars{nodeOf(presenter->indicator1), nodeOf(presenter->indicator2),
                                      nodeOf(presenter->indicator3)};
    // A tile's bars sit under one marker node, so showing that node is enough; they move by
    // scale.y, whereas a cell's bars change sizeDelta.y and are switched one by one.
    const NodeRef mark = presenter->playAnimIndicatorGO;
    startBars(
        p && p->audioClip ? p->audioClip->lengthSeconds() : 0,
        [bars](int b) {
            Node* n = bars[b].get();
            return n ? n->scale.y : 0.f;
        },
        [bars](int b, float v) {
            if (Node* n = bars[b].get()) n->scale.y = v;
        },
        TILE_LEVEL_SCALE,
        [mark](bool on) {
            if (Node* n = mark.get()) n->setActive(on);
        });
}

void OneShotPlayingIndicator::startBars(double clipLengthSeconds, std::function<float(int)> get,
                                        std::function<void(int, float)> set, float unit,
                                        std::function<void(bool)> show) {
    Sequence seq = Tweens::sequence();
    for (int b = 0; b < 3; ++b) {
        for (int j = 0; j < PA::stepsCount; ++j) {
            Tween step = Tweens::to<float>([get, b] { return get(b); }, [set, b](float v) { set(b, v); },
                                           static_cast<float>(PA::h[b][j]) * unit, PA::oneStepLength);
            // Step j starts at j * oneStepLength, so a bar's steps follow one another, while the
            // three bars run side by side because they use the same start times.
            seq.insert(PA::oneStepLength * static_cast<float>(j), step);
        }
    }
    seq.setLoops(animationCycles(clipLengthSeconds), LoopType::Incremental);
    seq.setTarget(this);
    // Runs both when the cycles run out and when stop() completes the sequence early, so the bars
    // are hidden either way.
    seq.onComplete([show] { show(false); });
    animSequence = seq;
    show(true);
}

void OneShotPlayingIndicator::stop() {
    // Take the handles first: completing them runs callbacks that come back here.
    if (audioClipWaiter.isActive()) {
        // Completing the waiter calls stop() again. With the field already empty, that inner call
        // skips this block and clears up the rest, and the outer call then finds nothing left to
        // do.
        Tween waiter = audioClipWaiter;
        audioClipWaiter = {};
        waiter.complete();
    }
    if (animSequence.isActive()) {
        Sequence anim = animSequence;
        animSequence = {};
        // Completed, not killed, because hiding the bars depends on the sequence's onComplete.
        anim.complete();
    }
    if (oneShotAS && (oneShotAS->clip() || oneShotAS->stream())) {
        oneShotAS->stop();
        // Clearing the clip is what lets the same clip be started again; otherwise Play() would
        // take it as still loaded and return.
        oneShotAS->setClip(nullptr);
    }
}

}  // namespace orlenti::Vesmira::comp::TrackList
