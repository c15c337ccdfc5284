#pragma once
// The loader scene's component: turns the spinner and brings the main scene in.
#include <functional>
#include <memory>
#include <vector>

#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"

namespace vz::platform {
class Node;
class SceneLoad;
}  // namespace vz::platform

namespace vz {

class Preloader : public platform::Component {
public:
    static constexpr float SCENE_LOADING_LIMIT = 0.9f;

    // The spinner's node.
    platform::Node* loadingIndicator = nullptr;
    // Starts the main scene's load (activation held back); set by the scene builder.
    std::function<std::shared_ptr<platform::SceneLoad>()> loadMainScene;

    void start() override;
    void update() override;

    // The running load, for tests.
    std::shared_ptr<platform::SceneLoad> operation;

private:
    platform::Routine loadRoutine();
};

}  // namespace vz
