#include "platform/ui/UIPopup.h"

#include "platform/scene/Node.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/PopupManager.h"

namespace vz::platform {

UIPopup::UIPopup(std::string category, std::string name) : category_(std::move(category)), name_(std::move(name)) {}

UIPopup::~UIPopup() { PopupManager::remove(this); }

void UIPopup::awake() {
    PopupManager::add(this);
    // A popup starts hidden unless someone shows it.
    if (!visible_) node().setActive(false);
}

void UIPopup::onDestroy() {
    anim_.kill();
    PopupManager::remove(this);
}

bool UIPopup::isAnimating() const { return anim_.isActive(); }

void UIPopup::show(bool instant) {
    anim_.kill();
    visible_ = true;
    Node* n = &node();
    n->setActive(true);
    onShow.dispatch();
    if (instant || animationSeconds <= 0) {
        n->alpha = 1;
        n->scale = {1, 1, 1};
        onShown.dispatch();
        return;
    }
    n->alpha = 0;
    n->scale = {0.96f, 0.96f, 1};
    NodeRef ref(n);
    anim_ = Tweens::to<float>([ref] { return ref ? ref->alpha : 1.f; },
                              [ref](float a) {
                                  if (!ref) return;
                                  ref->alpha = a;
                                  const float s = 0.96f + 0.04f * a;
                                  ref->scale = {s, s, 1};
                              },
                              1.f, animationSeconds)
                .setEase(Ease::OutQuad)
                .setAlive([ref] { return static_cast<bool>(ref); })
                .onComplete([this] { onShown.dispatch(); });
}

void UIPopup::hide(bool instant) {
    if (!visible_ && !node().activeSelf()) return;
    anim_.kill();
    visible_ = false;
    Node* n = &node();
    onHide.dispatch();
    if (instant || animationSeconds <= 0 || !n->activeInHierarchy()) {
        n->setActive(false);
        n->alpha = 1;
        onHidden.dispatch();
        return;
    }
    NodeRef ref(n);
    anim_ = Tweens::to<float>([ref] { return ref ? ref->alpha : 0.f; },
                              [ref](float a) {
                                  if (ref) ref->alpha = a;
                              },
                              0.f, animationSeconds * 0.8f)
                .setEase(Ease::InQuad)
                .setAlive([ref] { return static_cast<bool>(ref); })
                .onComplete([this, ref] {
                    if (ref) {
                        ref->setActive(false);
                        ref->alpha = 1;
                    }
                    onHidden.dispatch();
                });
}

}  // namespace vz::platform
