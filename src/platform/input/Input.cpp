#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Selectable.h"
#include "platform/loop/Time.h"
#include "platform/render/RenderSystem.h"

namespace vz::platform {
namespace {

enum class EventKind { Down, Move, Up };
struct RawEvent {
    EventKind kind;
    int index;
    Vec2 pos;
};

struct State {
    std::vector<std::unique_ptr<Finger>> fingers;
    std::vector<RawEvent> queue;
    InputSettings settings;
    // Starts at 1 because FingerRef reads 0 as no finger. reset() leaves it alone, so a reference
    // from before a reset can't match a later finger.
    uint64_t nextSerial = 1;
};

State& state() {
    static State s;
    return s;
}

// Lifted fingers are passed over, so an index that goes up and down again within one batch of
// events gets a new finger with its own serial.
Finger* downFinger(int index) {
    for (auto& f : state().fingers)
        if (f->index == index && f->down) return f.get();
    return nullptr;
}

void moveTo(Finger& f, Vec2 p, double now) {
    f.screenPosition = p;
    // The farthest distance is kept, not the current one: a finger that strays 50 pixels and comes
    // back still fails a 30-pixel tap limit.
    f.maxMoveFromStart = std::max(f.maxMoveFromStart, (p - f.startScreenPosition).length());
    f.record(now, p);
}

SwipeDirection directionOf(Vec2 d) {
    // Equal parts count as vertical: (50, 50) gives Down, since screen y grows downwards.
    if (std::fabs(d.x) > std::fabs(d.y)) return d.x < 0 ? SwipeDirection::Left : SwipeDirection::Right;
    return d.y < 0 ? SwipeDirection::Up : SwipeDirection::Down;
}

}  // namespace

void Input::fingerDown(int index, Vec2 p) { state().queue.push_back({EventKind::Down, index, p}); }
void Input::fingerMove(int index, Vec2 p) { state().queue.push_back({EventKind::Move, index, p}); }
void Input::fingerUp(int index, Vec2 p) { state().queue.push_back({EventKind::Up, index, p}); }

void Input::feed(const InputEvent& e) {
    switch (e.type) {
        case InputEvent::Type::FingerDown:
            fingerDown(e.finger, e.screen);
            break;
        case InputEvent::Type::FingerMove:
            fingerMove(e.finger, e.screen);
            break;
        case InputEvent::Type::FingerUp:
            fingerUp(e.finger, e.screen);
            break;
        case InputEvent::Type::Wheel:
            onWheel().dispatch(e.screen, e.wheel);
            break;
        default:
            break;
    }
}

const std::vector<std::unique_ptr<Finger>>& Input::fingers() { return state().fingers; }

Finger* Input::finger(int index) {
    Finger* found = nullptr;
    // Two fingers can share an index in the frame where one lifts and the next touches down; the
    // one still down wins.
    for (auto& f : state().fingers)
        if (f->index == index && (!found || f->down)) found = f.get();
    return found;
}

Finger* Input::bySerial(uint64_t serial) {
    for (auto& f : state().fingers)
        if (f->serial == serial) return f.get();
    return nullptr;
}

InputSettings& Input::settings() { return state().settings; }

float Input::thresholdScale() {
    const float h = static_cast<float>(RenderSystem::screenHeight());
    const float ref = state().settings.referenceHeight;
    // A 960-pixel-high screen with the reference of 1920 gives 0.5, so a 30-pixel limit becomes
    // 15. Without a positive height on both sides the thresholds apply unscaled.
    return h > 0 && ref > 0 ? h / ref : 1;
}

bool Input::isOverGui(Vec2 p) { return RenderSystem::raycastUI(p) != nullptr; }

Signal<Finger&>& Input::onFingerDown() {
    static Signal<Finger&> s;
    return s;
}
Signal<Finger&>& Input::onFingerUpdate() {
    static Signal<Finger&> s;
    return s;
}
Signal<Finger&>& Input::onFingerHeld() {
    static Signal<Finger&> s;
    return s;
}
Signal<Finger&>& Input::onFingerTap() {
    static Signal<Finger&> s;
    return s;
}
Signal<Finger&, SwipeDirection>& Input::onFingerSwipe() {
    static Signal<Finger&, SwipeDirection> s;
    return s;
}
Signal<Finger&>& Input::onFingerUp() {
    static Signal<Finger&> s;
    return s;
}

Signal<Vec2, Vec2>& Input::onWheel() {
    static Signal<Vec2, Vec2> s;
    return s;
}

uint64_t Input::nextSerial() { return state().nextSerial; }

void Input::redeliverDowns(uint64_t fromSerial) {
    auto& fingers = state().fingers;
    for (size_t i = 0; i < fingers.size(); ++i) {
        Finger& f = *fingers[i];
        if (!f.down || f.held || f.serial < fromSerial) continue;
        f.startedOverGui = isOverGui(f.screenPosition);
        onFingerDown().dispatch(f);
    }
}

void Input::reset() {
    auto& s = state();
    // Selections let go first, while the finger objects passed to them still exist.
    for (auto& f : s.fingers) Selectable::forgetFinger(*f);
    s.fingers.clear();
    s.queue.clear();
}

void Input::update() {
    State& s = state();
    const double now = Time::unscaledTime();
    const float dt = Time::unscaledDeltaTime();

    // Fingers lifted last frame go now.
    for (auto& f : s.fingers)
        if (!f->down) Selectable::forgetFinger(*f);
    // Done before the queue is replayed, so a finger lifted by this frame's events stays listed
    // until the next update.
    std::erase_if(s.fingers, [](const auto& f) { return !f->down; });
    for (auto& f : s.fingers) {
        // Taken once, ahead of the queue, so that screenDelta() covers all the moves of this frame
        // together.
        f->lastScreenPosition = f->screenPosition;
        f->justDown = false;
        f->tap = false;
        f->swipe = SwipeDirection::None;
        f->age += dt;
    }

    std::vector<RawEvent> queue;
    // An event fed by a signal handler further down lands in the emptied shared queue and waits
    // for the next update.
    queue.swap(s.queue);
    for (const RawEvent& e : queue) {
        // Looked up anew for each event, so a down and an up in the same batch reach one finger.
        // It then has both justDown and up set, with age 0, and can still tap.
        Finger* f = downFinger(e.index);
        switch (e.kind) {
            case EventKind::Down: {
                if (f) break;  // already down: a repeated press
                auto nf = std::make_unique<Finger>();
                nf->index = e.index;
                nf->serial = s.nextSerial++;
                nf->screenPosition = nf->lastScreenPosition = nf->startScreenPosition = e.pos;
                nf->startedOverGui = isOverGui(e.pos);
                nf->record(now, e.pos);
                s.fingers.push_back(std::move(nf));
                break;
            }
            case EventKind::Move:
                if (f) moveTo(*f, e.pos, now);
                break;
            case EventKind::Up:
                if (!f) break;
                // The release point counts towards the farthest distance and becomes the newest
                // velocity sample, so it must be applied before the gestures are judged.
                moveTo(*f, e.pos, now);
                f->down = false;
                f->up = true;
                break;
        }
    }

    const InputSettings& cfg = s.settings;
    const float k = thresholdScale();
    // Indexes: handlers may not add fingers, but keep the loop safe anyway.
    for (size_t i = 0; i < s.fingers.size(); ++i) {
        Finger& f = *s.fingers[i];
        if (f.justDown) onFingerDown().dispatch(f);
        onFingerUpdate().dispatch(f);
        // A finger that lifts in the very frame its age reaches the threshold is not held, because
        // down is already false; it may still swipe.
        if (f.down && !f.held && f.age >= cfg.holdThreshold && f.maxMoveFromStart <= cfg.holdMaxMove * k) {
            f.held = true;
            onFingerHeld().dispatch(f);
            Selectable::dispatchHeld(f);
        }
        if (!f.up) continue;
        // A tap rules out a swipe, and a hold rules out both. With the default limits, a finger
        // lifted after 0.3 s without moving is neither a tap nor a swipe.
        if (!f.held && f.age <= cfg.tapThreshold && f.maxMoveFromStart <= cfg.tapMaxMove * k) {
            f.tap = true;
            onFingerTap().dispatch(f);
            Selectable::dispatchTap(f);
        } else if (!f.held) {
            f.releaseVelocity = f.velocityOver(now, cfg.swipeVelocityWindow);
            const Vec2 d = f.swipeScreenDelta();
            // The distance runs straight from touch-down to release, so a fast stroke that ends
            // near its start does not swipe.
            if (d.length() >= cfg.swipeMinDistance * k &&
                f.releaseVelocity.length() >= cfg.swipeMinVelocity * k) {
                f.swipe = directionOf(d);
                onFingerSwipe().dispatch(f, f.swipe);
            }
        }
        // Raised last, so its handlers can read tap, swipe and releaseVelocity, and before
        // dispatchUp() takes the finger out of its selections.
        onFingerUp().dispatch(f);
        Selectable::dispatchUp(f);
    }
}

}  // namespace vz::platform
