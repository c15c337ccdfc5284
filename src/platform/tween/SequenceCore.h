#pragma once
// A sequence: tweens and callbacks placed on one time line and driven as one tween.
// Loops restart or yoyo; an incremental loop type runs like restart.
#include <functional>
#include <memory>
#include <vector>

#include "platform/tween/TweenCore.h"

namespace vz::platform {

class SequenceCore : public TweenCore {
public:
    SequenceCore() { ease = Ease::Linear; }

    // Places `child` at `at` seconds of the sequence; the sequence now drives it.
    void insert(double at, std::shared_ptr<TweenCore> child);
    void insertCallback(double at, std::function<void()> fn);
    // End of the last item appended (where append puts the next one).
    double cursor() const { return cursor_; }
    void setCursor(double at) { cursor_ = at; }
    // Start of the last item appended (where join puts the next one).
    double lastStart() const { return lastStart_; }

    void rewind() override;

protected:
    void startup() override;
    void apply(int loop, float eased) override;

private:
    struct Item {
        double at = 0;
        double span = 0;
        std::shared_ptr<TweenCore> tween;  // null for a callback
        std::function<void()> callback;
        bool fired = false;
    };
    void rewindItems();

    std::vector<Item> items_;
    double cursor_ = 0;
    double lastStart_ = 0;
    int lastLoop_ = 0;
};

}  // namespace vz::platform
