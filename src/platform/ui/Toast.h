#pragma once
// A one-line hint over the screen's lower part that goes by itself after a few seconds and takes
// no touch ("Hold a loop to drag it"). One at a time: a new text replaces the shown one. Main
// thread only.
#include <string>

#include "platform/scene/Component.h"

namespace vz::platform {

class Node;
class UIText;

class Toast : public Component {
public:
    // The scene's toast while it exists.
    static Toast* I;

    Node* panel = nullptr;  // shown while a hint is up
    UIText* label = nullptr;
    float seconds = 3.0f;      // shown for
    float fadeSeconds = 0.3f;  // then fades out over

    // Shows `text` on the scene's toast, if there is one.
    static void show(const std::string& text);
    // The text shown now; empty when none is.
    static std::string shown();

    void awake() override;
    void onDestroy() override;
    void update() override;

private:
    void start(const std::string& text);
    float left_ = 0;
};

}  // namespace vz::platform
