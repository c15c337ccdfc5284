/*
 * Loads the main scene behind the spinner in two stages, up to a progress limit and then through
 * activation, and destroys its own node afterwards.
 */
#include "shell/Preloader.h"

#include "platform/scene/Node.h"
#include "platform/scene/SceneLoad.h"

namespace vz {

void Preloader::start() { startRoutine(loadRoutine()); }

void Preloader::update() {
    // A fixed step per frame, not per second.
    if (loadingIndicator) loadingIndicator->rotationZ -= 4.0f;
}

platform::Routine Preloader::loadRoutine() {
    co_await platform::NextFrame{};
    // Without a loader the routine ends here, so the node stays and its spinner keeps turning.
    if (!loadMainScene) co_return;
    operation = loadMainScene();
    operation->allowSceneActivation = false;
    while (operation->progress() < SCENE_LOADING_LIMIT) co_await platform::NextFrame{};
    co_await platform::NextFrame{};
    operation->allowSceneActivation = true;
    while (!operation->isDone()) co_await platform::NextFrame{};
    co_await platform::WaitFrames{3};
    node().destroy();
}

}  // namespace vz
