#pragma once
// A scroll area: its node is the viewport (it clips its children), `content` the child that moves.
// A finger that touched down over the viewport and moves farther than a tap may takes the area
// over (its presses on buttons inside are cancelled); on release the content glides on with
// inertia and, past an edge, is pulled back by an elastic spring. Nested areas share fingers: the
// innermost one that scrolls along the finger's main direction takes it (a horizontal row inside
// a vertical list). A finger counts as over the area when what it touched is the area, inside
// it or behind it (a page's background), not something drawn above it. A wheel turn over the area
// scrolls it by `wheelStep` per notch: the innermost area under the pointer that scrolls along
// the turn's axis and has room to. Disabling the component stops scrolling at once (the palette is
// locked that way while tiles are dragged). Main thread only.
//
// The scroll offset is in canvas units from the start: x grows to the right, y grows downwards
// (towards later rows); the content is laid out from the viewport's top-left corner.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {

class Finger;
class Node;

class ScrollRect : public Component {
public:
    enum class MovementType { Elastic, Clamped, Unrestricted };

    // The moving child; made (named "Content") when the area wakes without one.
    Node* content = nullptr;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds the spring takes to pull the content back inside.
    float elasticity = 0.1f;
    bool inertia = true;
    // Share of the glide speed left after one second.
    float decelerationRate = 0.135f;
    // Canvas units one wheel notch scrolls.
    float wheelStep = 160;

    // After every change of the offset (dragging, gliding, code).
    Signal<> onScroll;

    Vec2 contentSize() const { return contentSize_; }
    void setContentSize(Vec2 size);
    Vec2 viewportSize() const;
    // Largest offset that keeps the content's end inside the viewport (0 when it fits).
    Vec2 maxScrollOffset() const;
    Vec2 scrollOffset() const { return offset_; }
    // Moves the content to `offset` (clamped into range unless Unrestricted).
    void setScrollOffset(Vec2 offset);
    void scrollToStart();
    void stopMovement();
    bool isDragging() const { return dragSerial_ != 0; }
    Vec2 velocity() const { return velocity_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void lateUpdate() override;

private:
    void fingerDown(Finger& f);
    void fingerUpdate(Finger& f);
    void fingerUp(Finger& f);
    bool isOver(Vec2 screenPx) const;
    void wheel(Vec2 screenPx, Vec2 notches);
    bool scrollsAlong(bool horizontalAxis) const;
    int depth() const;
    void beginDrag(Finger& f);
    void endDrag();
    void apply();
    float rubber(float over, float view) const;
    static std::vector<ScrollRect*>& live();
    // Fingers taken by an area (or consumed by a disabled one: null).
    struct Claim {
        uint64_t serial;
        ScrollRect* by;
    };
    static std::vector<Claim>& claims();
    static bool claimed(uint64_t serial);

    Vec2 contentSize_{};
    Vec2 offset_{};
    Vec2 velocity_{};
    Vec2 prevOffset_{};
    std::vector<uint64_t> tracking_;  // fingers that touched down over the viewport
    uint64_t dragSerial_ = 0;
    Vec2 dragStartCanvas_{}, dragStartOffset_{};
};

}  // namespace vz::platform
