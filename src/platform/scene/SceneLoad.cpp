/*
 * Runs a list of build steps one per tick under an inactive root, then activates the root once
 * that is allowed. Running loads are shared between the caller and a static list, which drops them
 * when done.
 */
#include "platform/scene/SceneLoad.h"

#include <algorithm>

#include "platform/scene/Node.h"

namespace vz::platform {
namespace {
std::vector<std::shared_ptr<SceneLoad>>& running() {
    static std::vector<std::shared_ptr<SceneLoad>> v;
    return v;
}
}  // namespace

SceneLoad::SceneLoad(Node* root, std::vector<std::function<void()>> steps)
    : root_(root), steps_(std::move(steps)) {
    // Components that the steps add under this root don't wake until activation.
    root_->setActive(false);
}

float SceneLoad::progress() const {
    if (done_) return 1.0f;
    if (next_ >= steps_.size()) return 0.9f;  // exactly: waiting for activation
    // With 4 steps and 2 taken, this gives 0.9 * 2 / 4 = 0.45.
    return 0.9f * static_cast<float>(next_) / static_cast<float>(steps_.size());
}

std::shared_ptr<SceneLoad> SceneLoad::start(Node* root, std::vector<std::function<void()>> steps) {
    auto op = std::make_shared<SceneLoad>(root, std::move(steps));
    running().push_back(op);
    return op;
}

void SceneLoad::tick() {
    if (done_) return;
    if (next_ < steps_.size()) {
        steps_[next_++]();
        return;
    }
    if (!allowSceneActivation) return;
    if (!activated_) {
        activated_ = true;
        root_->setActive(true);
        return;
    }
    done_ = true;  // reported the frame after activation, as engines do
}

void SceneLoad::tickAll() {
    // A copy, because a step may start another load and grow the list during the loop. That load
    // gets its first tick in the next call.
    auto list = running();
    for (auto& op : list) op->tick();
    std::erase_if(running(), [](auto& op) { return op->isDone(); });
}

}  // namespace vz::platform
