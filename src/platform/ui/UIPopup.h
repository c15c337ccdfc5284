#pragma once
// A popup or view: a UI node shown and hidden by the popup and view manager, animated
// (fade + slight scale by default, or a fade, or a slide in from an edge of the parent; short and
// eased) or at once. Registered under (category, name) when created; popups use the category
// "Popup", the busy view "General".
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"
#include "platform/tween/Tween.h"

namespace vz::platform {

class UIPopup : public Component {
public:
    UIPopup(std::string category, std::string name);
    ~UIPopup() override;

    const std::string& category() const { return category_; }
    const std::string& name() const { return name_; }
    // Shown, or showing (animation running).
    bool isVisible() const { return visible_; }
    bool isAnimating() const;
    void show(bool instant = false);
    void hide(bool instant = false);

    // Fired when a show/hide starts and when it has finished.
    Signal<> onShow, onShown, onHide, onHidden;

    enum class Animation {
        FadeScale,
        Fade,
        SlideFromBottom,
        SlideFromTop,
        SlideFromRight,
        SlideFromLeft,
    };
    Animation animation = Animation::FadeScale;
    float animationSeconds = 0.22f;

    void awake() override;
    void onDestroy() override;

private:
    bool slides() const;
    // Offset of the hidden end of a slide from the resting position (canvas units).
    Vec2 slideOffset() const;

    std::string category_, name_;
    Vec2 rest_{};
    bool hasRest_ = false;
    bool visible_ = false;
    Tween anim_;
};

}  // namespace vz::platform
