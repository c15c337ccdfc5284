#pragma once
// Builds the main scene in code: camera and grid world, the UI canvas with curtains, views,
// popups and the busy view, and the app-wide components. Built over several frames under an
// inactive root, activated by the loader.
#include <memory>

namespace vz::platform {
class Node;
class SceneLoad;
}  // namespace vz::platform

namespace vz::scenes {

struct MainSceneRefs {
    platform::Node* root = nullptr;
    platform::Node* world = nullptr;   // grid world root (z = 0)
    platform::Node* canvas = nullptr;  // UI root
    platform::Node* views = nullptr;   // top-level views
    platform::Node* popups = nullptr;  // dialogs above the views
};

class MainScene {
public:
    static std::shared_ptr<platform::SceneLoad> startLoad();
    static const MainSceneRefs& refs();
};

}  // namespace vz::scenes
