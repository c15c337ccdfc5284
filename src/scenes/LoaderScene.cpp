/*
 * Puts up the start screen as a small node tree and gives a Preloader its spinner and a callback;
 * the main scene begins to exist when that callback is invoked.
 */
#include "scenes/LoaderScene.h"

#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "scenes/MainScene.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"
#include "shell/Preloader.h"

namespace vz::scenes {

using namespace platform;

Node* LoaderScene::build() {
    Node* root = Node::createUI("Loader", nullptr);
    root->rect = RectTransform::stretch();
    auto* bg = root->addComponent<UIImage>();
    bg->color = Theme::background;
    Node* title = Widgets::label(root, "Title", "Vesmira", 96, Theme::text, true);
    title->rect = RectTransform::at({0.5f, 0.5f}, {0, 220}, {900, 140});
    Node* spinner = Widgets::spinner(root, "Spinner", 120);
    spinner->rect = RectTransform::at({0.5f, 0.5f}, {0, -40}, {120, 120});
    auto* pre = root->addComponent<vz::Preloader>();
    pre->loadingIndicator = spinner;
    // Deferred in a lambda because startLoad clears the shared scene references and creates a new
    // root as soon as it runs.
    pre->loadMainScene = [] { return MainScene::startLoad(); };
    return root;
}

}  // namespace vz::scenes
