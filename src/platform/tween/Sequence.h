#pragma once
// Handle of a sequence: tweens, gaps and callbacks one after another (append), side by side
// (join) or at a given time (insert). Build it fully in the frame it is created.
#include <functional>

#include "platform/tween/SequenceCore.h"
#include "platform/tween/Tween.h"

namespace vz::platform {

class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<SequenceCore> core) : Tween(core), seq_(std::move(core)) {}

    // Plays `t` after everything appended so far.
    Sequence& append(const Tween& t);
    // Plays `t` together with the item appended last.
    Sequence& join(const Tween& t);
    Sequence& insert(float at, const Tween& t);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> fn);
    Sequence& insertCallback(float at, std::function<void()> fn);

private:
    std::shared_ptr<SequenceCore> seq_;
};

}  // namespace vz::platform
