#pragma once
// Two strips of pack covers drifting sideways in opposite directions, forever: one 111 s cycle of
// three linear moves each, restarted from its beginning. Positions are the strips' horizontal
// anchored positions in canvas units from the left edge, snapped to whole units; each strip's
// pivot is its centre, so a strip resting at W / 2 is centred. Main thread only.
#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"
#include "platform/tween/Sequence.h"

namespace vz::platform {
class Node;
}

namespace vz {

class CoversMover : public platform::Component {
public:
    platform::Node* packs1 = nullptr;
    platform::Node* packs2 = nullptr;

    const platform::Sequence& animation() const { return seq_; }

    void start() override;
    void onDestroy() override;

private:
    platform::Routine startRoutine_();
    platform::Sequence seq_;
};

}  // namespace vz
