#pragma once
// Loading a scene in the background over several frames, with activation held back, as game
// engines do: the builder steps run one per frame; progress stops at 0.9 until activation is
// allowed; then the scene's root is activated (its components wake) and the load is done.
#include <functional>
#include <memory>
#include <vector>

namespace vz::platform {

class Node;

class SceneLoad {
public:
    // `steps` build the scene under `root`, which stays inactive until activation.
    SceneLoad(Node* root, std::vector<std::function<void()>> steps);

    float progress() const;
    bool isDone() const { return done_; }
    bool allowSceneActivation = false;
    Node* root() const { return root_; }

    // Starts a load that the scene ticks once per frame.
    static std::shared_ptr<SceneLoad> start(Node* root, std::vector<std::function<void()>> steps);
    // One step of every running load (the engine calls it at the start of each frame).
    static void tickAll();

private:
    void tick();
    Node* root_;
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    bool done_ = false;
    bool activated_ = false;
};

}  // namespace vz::platform
