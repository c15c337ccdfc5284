/*
 * Scales the orthographic size once at start, so start must not run twice on one camera.
 */
#include "shell/MainCameraSizeFixer.h"

#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"

using namespace vz::platform;

float MainCameraSizeFixer::canvasScaleFactor() const {
    return RenderSystem::canvasScaleFor(RenderSystem::screenWidth(), RenderSystem::screenHeight());
}

void MainCameraSizeFixer::start() {
    Camera* cam = camera ? camera : node().getComponent<Camera>();
    if (!cam) return;
    cam->setScreenSize(RenderSystem::screenWidth(), RenderSystem::screenHeight());
    // The reference aspect is 1080 / 1920 = 0.5625; a camera aspect of 0.45 gives 1.25, a quarter
    // more height.
    fixRatio = (scaler.x / scaler.y) / cam->aspect();
    cam->orthographicSize *= fixRatio;
}
