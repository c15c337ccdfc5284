#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Finger.h"
#include "platform/input/Input.h"
#include "platform/loop/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/UIClip.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"

namespace vz::platform {
namespace {
// Spring towards `target`, critically damped (the elastic pull-back).
float smoothDamp(float current, float target, float& vel, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (vel + omega * change) * dt;
    vel = (vel - omega * temp) * e;
    float out = target + (change + temp) * e;
    if ((target - current > 0) == (out > target)) {  // never overshoot the edge
        out = target;
        vel = 0;
    }
    return out;
}
}  // namespace

std::vector<ScrollRect*>& ScrollRect::live() {
    static std::vector<ScrollRect*> v;
    return v;
}

std::vector<ScrollRect::Claim>& ScrollRect::claims() {
    static std::vector<Claim> v;
    return v;
}

bool ScrollRect::claimed(uint64_t serial) {
    auto& c = claims();
    return std::any_of(c.begin(), c.end(), [&](const Claim& k) { return k.serial == serial; });
}

void ScrollRect::awake() {
    if (!node().getComponent<UIClip>()) node().addComponent<UIClip>();
    if (!content) {
        content = node().findChild("Content");
        if (!content) content = Node::createUI("Content", &node());
    }
    apply();
}

void ScrollRect::onEnable() {
    live().push_back(this);
    whileEnabled(Input::onFingerDown().connect([this](Finger& f) { fingerDown(f); }));
    whileEnabled(Input::onFingerUpdate().connect([this](Finger& f) { fingerUpdate(f); }));
    whileEnabled(Input::onFingerUp().connect([this](Finger& f) { fingerUp(f); }));
    whileEnabled(Input::onWheel().connect([this](Vec2 at, Vec2 notches) { wheel(at, notches); }));
}

void ScrollRect::onDisable() {
    std::erase(live(), this);
    // Fingers this area had taken or was watching stay consumed: no other area picks them up
    // half-way (a tile dragged out of a locked palette must not scroll the list around it).
    for (Claim& c : claims())
        if (c.by == this) c.by = nullptr;
    for (uint64_t serial : tracking_)
        if (!claimed(serial)) claims().push_back({serial, nullptr});
    tracking_.clear();
    dragSerial_ = 0;
    velocity_ = {};
}

void ScrollRect::onDestroy() {
    std::erase(live(), this);
    for (Claim& c : claims())
        if (c.by == this) c.by = nullptr;
}

Vec2 ScrollRect::viewportSize() const {
    const Rect r = node().worldRect();
    return {r.w, r.h};
}

Vec2 ScrollRect::maxScrollOffset() const {
    const Vec2 v = viewportSize();
    return {std::max(0.f, contentSize_.x - v.x), std::max(0.f, contentSize_.y - v.y)};
}

void ScrollRect::setContentSize(Vec2 size) {
    contentSize_ = size;
    apply();
}

void ScrollRect::setScrollOffset(Vec2 o) {
    if (movementType != MovementType::Unrestricted) {
        const Vec2 m = maxScrollOffset();
        o = {std::clamp(o.x, 0.f, m.x), std::clamp(o.y, 0.f, m.y)};
    }
    if (!horizontal) o.x = 0;
    if (!vertical) o.y = 0;
    if (o == offset_) return;
    offset_ = prevOffset_ = o;
    apply();
    onScroll.dispatch();
}

void ScrollRect::scrollToStart() {
    stopMovement();
    setScrollOffset({0, 0});
}

void ScrollRect::stopMovement() { velocity_ = {}; }

void ScrollRect::apply() {
    if (!content) return;
    content->rect.anchorMin = content->rect.anchorMax = content->rect.pivot = {0, 1};
    content->rect.sizeDelta = contentSize_;
    content->rect.anchoredPosition = {-offset_.x, offset_.y};
}

bool ScrollRect::isOver(Vec2 screenPx) const {
    const Vec2 c = RenderSystem::screenToCanvas(screenPx);
    if (!node().worldRect().contains(c)) return false;
    // What the touch hit is inside the area (a card), or behind it: an ancestor such as the
    // page's background shows through the empty parts of the list. Anything else is drawn above
    // the area (a popup, the tab bar) and takes the touch instead.
    Node* hit = RenderSystem::raycastUI(screenPx);
    if (!hit) return true;
    for (Node* n = hit; n; n = n->parent())
        if (n == &node()) return true;
    for (const Node* n = node().parent(); n; n = n->parent())
        if (n == hit) return true;
    return false;
}

void ScrollRect::wheel(Vec2 screenPx, Vec2 notches) {
    const bool horizontalTurn = std::fabs(notches.x) > std::fabs(notches.y);
    // Every live area computes the same answer; only the chosen one moves.
    ScrollRect* best = nullptr;
    for (ScrollRect* s : live()) {
        if (!s->scrollsAlong(horizontalTurn)) continue;
        const Vec2 room = s->maxScrollOffset();
        if ((horizontalTurn ? room.x : room.y) <= 0) continue;
        if (!s->isOver(screenPx)) continue;
        if (!best || s->depth() > best->depth()) best = s;
    }
    if (best != this) return;
    stopMovement();
    // A turn away from the user (up) shows earlier rows; a turn to the right, later columns.
    setScrollOffset({offset_.x + notches.x * wheelStep, offset_.y - notches.y * wheelStep});
}

bool ScrollRect::scrollsAlong(bool horizontalAxis) const { return horizontalAxis ? horizontal : vertical; }

int ScrollRect::depth() const {
    int d = 0;
    for (const Node* n = &node(); n; n = n->parent()) ++d;
    return d;
}

void ScrollRect::fingerDown(Finger& f) {
    if (!isOver(f.startScreenPosition)) return;
    tracking_.push_back(f.serial);
    velocity_ = {};  // a touch catches a gliding list
}

void ScrollRect::fingerUpdate(Finger& f) {
    if (f.serial == dragSerial_) {
        if (!f.down) return;
        const Vec2 now = RenderSystem::screenToCanvas(f.screenPosition);
        const Vec2 d = now - dragStartCanvas_;
        // Finger up (canvas y grows) shows later rows; finger left shows later columns.
        Vec2 raw{horizontal ? dragStartOffset_.x - d.x : 0, vertical ? dragStartOffset_.y + d.y : 0};
        const Vec2 m = maxScrollOffset();
        const Vec2 v = viewportSize();
        auto shape = [&](float r, float max, float view) {
            if (movementType == MovementType::Unrestricted) return r;
            if (movementType == MovementType::Clamped) return std::clamp(r, 0.f, max);
            if (r < 0) return rubber(r, view);
            if (r > max) return max + rubber(r - max, view);
            return r;
        };
        Vec2 o{shape(raw.x, m.x, v.x), shape(raw.y, m.y, v.y)};
        if (!(o == offset_)) {
            offset_ = o;
            apply();
            onScroll.dispatch();
        }
        return;
    }
    if (std::find(tracking_.begin(), tracking_.end(), f.serial) == tracking_.end()) return;
    if (!f.down || claimed(f.serial)) return;
    const float threshold = Input::settings().tapMaxMove * Input::thresholdScale();
    if (f.maxMoveFromStart <= threshold) return;
    // Pick the area for this finger: the innermost one scrolling along its main direction, else
    // the innermost one at all. Every tracking area computes the same answer; the winner takes it.
    const Vec2 d = f.screenPosition - f.startScreenPosition;
    const bool horizontalMove = std::fabs(d.x) > std::fabs(d.y);
    ScrollRect* best = nullptr;
    ScrollRect* fallback = nullptr;
    for (ScrollRect* s : live()) {
        if (std::find(s->tracking_.begin(), s->tracking_.end(), f.serial) == s->tracking_.end()) continue;
        if (!s->horizontal && !s->vertical) continue;
        if (!fallback || s->depth() > fallback->depth()) fallback = s;
        if (s->scrollsAlong(horizontalMove) && (!best || s->depth() > best->depth())) best = s;
    }
    if (!best) best = fallback;
    if (best == this) beginDrag(f);
}

void ScrollRect::beginDrag(Finger& f) {
    claims().push_back({f.serial, this});
    dragSerial_ = f.serial;
    dragStartCanvas_ = RenderSystem::screenToCanvas(f.screenPosition);
    dragStartOffset_ = offset_;
    // Starting the drag here, not at touch-down, avoids a jump by the threshold distance.
    velocity_ = {};
    prevOffset_ = offset_;
    Button::cancelPressesBy(f);
}

void ScrollRect::fingerUp(Finger& f) {
    std::erase(tracking_, f.serial);
    if (f.serial == dragSerial_) endDrag();
    // The last area to hear of the finger forgets its claim.
    std::erase_if(claims(),
                  [&](const Claim& c) { return c.serial == f.serial && (c.by == this || c.by == nullptr); });
}

void ScrollRect::endDrag() {
    dragSerial_ = 0;
    if (!inertia) velocity_ = {};
}

float ScrollRect::rubber(float over, float view) const {
    if (view <= 0) return 0;
    return (1.f - 1.f / (std::fabs(over) * 0.55f / view + 1.f)) * view * (over < 0 ? -1.f : 1.f);
}

void ScrollRect::lateUpdate() {
    const float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    if (isDragging()) {
        // Smoothed drag speed, kept for the glide after release.
        const Vec2 inst = (offset_ - prevOffset_) * (1.f / dt);
        const float k = std::min(1.f, dt * 10.f);
        velocity_ = velocity_ + (inst - velocity_) * k;
        prevOffset_ = offset_;
        return;
    }
    const Vec2 m = maxScrollOffset();
    Vec2 o = offset_;
    float* pos[2] = {&o.x, &o.y};
    float* vel[2] = {&velocity_.x, &velocity_.y};
    const float maxs[2] = {m.x, m.y};
    const bool axes[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!axes[a]) {
            *pos[a] = 0;
            *vel[a] = 0;
            continue;
        }
        const float edge = std::clamp(*pos[a], 0.f, maxs[a]);
        if (movementType == MovementType::Elastic && *pos[a] != edge) {
            *pos[a] = smoothDamp(*pos[a], edge, *vel[a], elasticity, dt);
            if (std::fabs(*pos[a] - edge) < 0.01f) *pos[a] = edge;
        } else if (inertia && *vel[a] != 0) {
            *vel[a] *= std::pow(decelerationRate, dt);
            if (std::fabs(*vel[a]) < 1) *vel[a] = 0;
            *pos[a] += *vel[a] * dt;
            if (movementType == MovementType::Clamped && (*pos[a] < 0 || *pos[a] > maxs[a])) {
                *pos[a] = std::clamp(*pos[a], 0.f, maxs[a]);
                *vel[a] = 0;
            }
        } else {
            *vel[a] = 0;
        }
    }
    prevOffset_ = o;
    if (!(o == offset_)) {
        offset_ = o;
        apply();
        onScroll.dispatch();
    }
}

}  // namespace vz::platform
