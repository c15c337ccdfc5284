#pragma once
// Builds the loader scene: a spinner on the app background, and the Preloader that brings in
// the main scene.
namespace vz::platform {
class Node;
}

namespace vz::scenes {

class LoaderScene {
public:
    static platform::Node* build();
};

}  // namespace vz::scenes
