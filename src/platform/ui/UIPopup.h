#pragma once
// A popup or view: a UI node shown and hidden by the popup and view manager, animated
// (fade + slight scale, short eased) or at once. Registered under (category, name) when created;
// popups use the category "Popup", the busy view "General".
#include <string>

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

    float animationSeconds = 0.22f;

    void awake() override;
    void onDestroy() override;

private:
    std::string category_, name_;
    bool visible_ = false;
    Tween anim_;
};

}  // namespace vz::platform
