/*
 * Shows and hides a node by running one tween at a time on its position or its alpha, with signals
 * at both ends. visible_ flips as soon as show() or hide() starts, while the node stays active
 * until a hide has finished. rest_ remembers where the node belongs, so a slide can be reversed
 * midway and still end in the right place. The popup is in PopupManager's registry from awake()
 * until it is destroyed.
 */
#include "platform/ui/UIPopup.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/PopupManager.h"

namespace vz::platform {

UIPopup::UIPopup(std::string category, std::string name)
    : category_(std::move(category)), name_(std::move(name)) {}

// Also called from onDestroy(), so one popup may be removed twice; this call covers a popup
// destroyed without onDestroy() having run.
UIPopup::~UIPopup() { PopupManager::remove(this); }

void UIPopup::awake() {
    PopupManager::add(this);
    // A popup starts hidden unless someone shows it.
    if (!visible_) node().setActive(false);
}

void UIPopup::onDestroy() {
    // The completion callbacks capture `this`, so the tween must not outlive the component.
    anim_.kill();
    PopupManager::remove(this);
}

bool UIPopup::isAnimating() const { return anim_.isActive(); }

bool UIPopup::slides() const { return animation != Animation::FadeScale && animation != Animation::Fade; }

Vec2 UIPopup::slideOffset() const {
    const Node* n = &node();
    // The whole canvas stands in when there is no parent or the parent has no UI rectangle. The
    // offset is a full parent height or width: in a parent 1920 high, SlideFromBottom gives {0,
    // -1920}, which puts the view just past the edge if it fills the parent.
    Rect parent{0, 0, Scene::canvasSize().x, Scene::canvasSize().y};
    if (n->parent() && n->parent()->ui) parent = n->parent()->worldRect();
    switch (animation) {
        case Animation::SlideFromBottom:
            return {0, -parent.h};
        case Animation::SlideFromTop:
            return {0, parent.h};
        case Animation::SlideFromRight:
            return {parent.w, 0};
        case Animation::SlideFromLeft:
            return {-parent.w, 0};
        default:
            return {};
    }
}

void UIPopup::show(bool instant) {
    Node* n = &node();
    // The resting place is where the view sits when no slide is under way.
    if (!anim_.isActive() || !hasRest_) {
        // During a slide the current position is only a point on the way, so the earlier rest_ is
        // kept. With a rest of y = 0 and a hide caught at y = -300, show() still aims at 0 and
        // starts from -300.
        rest_ = n->rect.anchoredPosition;
        hasRest_ = true;
    }
    anim_.kill();
    visible_ = true;
    n->setActive(true);
    // Dispatched once the node is active but before its starting position, alpha and scale are
    // set, so what a handler writes to those may be overwritten below.
    onShow.dispatch();
    if (instant || animationSeconds <= 0) {
        n->alpha = 1;
        n->scale = {1, 1, 1};
        n->rect.anchoredPosition = rest_;
        onShown.dispatch();
        return;
    }
    // The tween's getter and setter reach the node through this reference and test it each time,
    // since the node may go away while the tween runs.
    NodeRef ref(n);
    if (slides()) {
        n->alpha = 1;
        n->scale = {1, 1, 1};
        // From wherever a hide left it (a reversed slide), else from off the edge.
        if (n->rect.anchoredPosition == rest_) n->rect.anchoredPosition = rest_ + slideOffset();
        anim_ = Tweens::to<Vec2>([ref] { return ref ? ref->rect.anchoredPosition : Vec2{}; },
                                 [ref](Vec2 p) {
                                     if (ref) ref->rect.anchoredPosition = p;
                                 },
                                 rest_, animationSeconds)
                    .setEase(Ease::OutCubic)
                    .setAlive([ref] { return static_cast<bool>(ref); })
                    .onComplete([this] { onShown.dispatch(); });
        return;
    }
    if (animation == Animation::Fade) {
        n->scale = {1, 1, 1};
        // Starts from 0 even when a fading hide was interrupted, unlike a slide, which goes on
        // from where it was.
        n->alpha = 0;
        anim_ = Tweens::to<float>([ref] { return ref ? ref->alpha : 1.f; },
                                  [ref](float a) {
                                      if (ref) ref->alpha = a;
                                  },
                                  1.f, animationSeconds)
                    .setEase(Ease::OutQuad)
                    .setAlive([ref] { return static_cast<bool>(ref); })
                    .onComplete([this] { onShown.dispatch(); });
        return;
    }
    n->alpha = 0;
    n->scale = {0.96f, 0.96f, 1};
    anim_ = Tweens::to<float>([ref] { return ref ? ref->alpha : 1.f; },
                              [ref](float a) {
                                  if (!ref) return;
                                  ref->alpha = a;
                                  // Ties the scale to the alpha so that one tween drives both:
                                  // alpha 0 gives 0.96, 0.5 gives 0.98 and 1 gives the full size.
                                  const float s = 0.96f + 0.04f * a;
                                  ref->scale = {s, s, 1};
                              },
                              1.f, animationSeconds)
                .setEase(Ease::OutQuad)
                .setAlive([ref] { return static_cast<bool>(ref); })
                .onComplete([this] { onShown.dispatch(); });
}

void UIPopup::hide(bool instant) {
    // Returns only when the popup is both marked hidden and inactive. A node activated by other
    // means, without show(), is still hidden and still sends the signals.
    if (!visible_ && !node().activeSelf()) return;
    Node* n = &node();
    if (!anim_.isActive() || !hasRest_) {
        rest_ = n->rect.anchoredPosition;
        hasRest_ = true;
    }
    anim_.kill();
    visible_ = false;
    onHide.dispatch();
    // Under an inactive parent there is nothing to see, so the hide finishes at once. Alpha and
    // position are put back so that the next show starts from a normal node.
    if (instant || animationSeconds <= 0 || !n->activeInHierarchy()) {
        n->setActive(false);
        n->alpha = 1;
        n->rect.anchoredPosition = rest_;
        onHidden.dispatch();
        return;
    }
    NodeRef ref(n);
    if (slides()) {
        const Vec2 rest = rest_;
        // Hiding is a little quicker than showing: at 0.22 seconds a slide out takes 0.198 and a
        // fade out 0.176.
        anim_ = Tweens::to<Vec2>([ref] { return ref ? ref->rect.anchoredPosition : Vec2{}; },
                                 [ref](Vec2 p) {
                                     if (ref) ref->rect.anchoredPosition = p;
                                 },
                                 rest_ + slideOffset(), animationSeconds * 0.9f)
                    .setEase(Ease::InCubic)
                    .setAlive([ref] { return static_cast<bool>(ref); })
                    .onComplete([this, ref, rest] {
                        if (ref) {
                            // Deactivated before it moves back, so the view does not reappear in
                            // place. Being at rest again is also what tells the next show() to
                            // start from off the edge.
                            ref->setActive(false);
                            ref->rect.anchoredPosition = rest;
                        }
                        onHidden.dispatch();
                    });
        return;
    }
    // Fades from the present alpha, so hiding a half-shown popup does not jump to full opacity
    // first.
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
