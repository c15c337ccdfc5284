#pragma once
// The drawing calls of one frame, recorded instead of drawn (Renderer::record), so that a frame
// equal to the one before it need not be drawn or presented again, and drawn by replay() into
// the renderer otherwise. Images are told apart by their id, not their address. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace vz::platform {

class Image;

class DrawList {
public:
    enum class Op : uint8_t {
        Clear,
        FillRect,
        FillRounded,
        Line,
        RoundedImage,
        Image,
        Text,
        PushClip,
        PopClip
    };
    struct Command {
        Op op = Op::Clear;
        Rect rect{};
        Color color{};
        float f0 = 0, f1 = 0;  // radius, thickness, rotation, border scale, text size
        Vec2 a{}, b{};
        Image* image = nullptr;  // alive while the frame is recorded and replayed
        uint64_t imageId = 0;
        SliceBorders borders{};
        std::string text;
        TextAlign align = TextAlign::Left;
        bool bold = false;
        bool operator==(const Command& o) const;
    };

    void clear() { commands_.clear(); }
    void add(Command c) { commands_.push_back(std::move(c)); }
    size_t size() const { return commands_.size(); }
    bool operator==(const DrawList& o) const { return commands_ == o.commands_; }
    // Draws the commands into `r` (which must not be recording).
    void replay(Renderer& r) const;
    void swap(DrawList& o) noexcept { commands_.swap(o.commands_); }

private:
    std::vector<Command> commands_;
};

}  // namespace vz::platform
