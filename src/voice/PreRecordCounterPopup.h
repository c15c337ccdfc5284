#pragma once
// The countdown before a voice recording: a progress indicator counting the seconds down, the
// whole seconds left shown large, a Cancel button and an advice text that is hidden when a
// headset is connected. A cancel is accepted once per popup and only while more than one second
// is left. Sits on the node of the popup registered as "PreRecordCounterPopup". Main thread only.
#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class Node;
class ProgressBar;
class UIPopup;
class UIText;
}  // namespace vz::platform

namespace vz {

class PreRecordCounterPopup : public platform::Component {
public:
    static constexpr const char* kClassName = "PreRecordCounterPopup";

    // Seconds left of a countdown `maxValue` seconds long, drawn as a bar and a count.
    struct TimeoutProgressor {
        float currentValue = 0;
        float maxValue = 3;
        platform::ProgressBar* bar = nullptr;  // share of maxValue left
        platform::UIText* count = nullptr;     // whole seconds left, rounded up ("3", "2", "1")
        void setCurrentValue(float v);
    };

    platform::UIPopup* uiPopup = nullptr;
    TimeoutProgressor timeoutProgressor;
    platform::Button* cancelButton = nullptr;
    platform::Node* infoLabel = nullptr;
    // Says from which bar the take replaces what the voice row holds; hidden when it replaces nothing.
    platform::UIText* replaceLabel = nullptr;
    std::function<void()> cancelAction;
    bool cancelled = false;

    void cancelButtonHandler();
    void cancelActionHandler();
    void closePopup();
    void hideInfo();
    // "Recording replaces the voice row from bar N" (bars counted from 1), or nothing (none).
    void showReplaceFromBar(int bar);
    static std::string replaceText(int bar);
    // A fresh countdown: no cancel accepted yet, the Cancel button and the advice shown again.
    void reset();

    void onEnable() override;
};

}  // namespace vz
