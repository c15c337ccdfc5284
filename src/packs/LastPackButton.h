#pragma once
// The button that reopens the pack used most recently: its cover and title, and a tap asks for
// it (SelectPack). The pack is remembered under the preference "LAST_PACK". Main thread only.
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class UIImage;
class UIText;
}  // namespace vz::platform
namespace vz::so {
class PackBox;
class PackInfo;
}  // namespace vz::so

namespace vz {

class LastPackButton : public platform::Component {
public:
    static constexpr const char* LAST_PACK_KEY = "LAST_PACK";

    platform::UIImage* coverImage = nullptr;
    platform::UIText* packNameLabel = nullptr;
    platform::Button* myButton = nullptr;
    so::PackInfo* lastPack = nullptr;
    // The catalogue, set by the scene that builds the button; null shows nothing.
    so::PackBox* packBox = nullptr;

    // Shows the pack and remembers it (stored at once when it is a new name).
    void setPack(so::PackInfo* pack);

    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    platform::HandlerId clickId_ = 0;
};

}  // namespace vz
