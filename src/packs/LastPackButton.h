#pragma once
// The button that reopens the pack used most recently: its cover and title, and a tap asks for
// it (SelectPack). The pack is remembered under the preference "LAST_PACK" (from the first start,
// the first pack of the catalogue). Its caption says "START WITH" until a pack has been opened
// once (a composition is stored for it), "CONTINUE WITH" from then on. Main thread only.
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
    static constexpr const char* START_CAPTION = "START WITH";
    static constexpr const char* CONTINUE_CAPTION = "CONTINUE WITH";

    platform::UIImage* coverImage = nullptr;
    platform::UIText* packNameLabel = nullptr;
    platform::UIText* captionLabel = nullptr;
    platform::Button* myButton = nullptr;
    so::PackInfo* lastPack = nullptr;
    // The catalogue, set by the scene that builds the button; null shows nothing.
    so::PackBox* packBox = nullptr;

    // Shows the pack and remembers it (stored at once when it is a new name).
    void setPack(so::PackInfo* pack);
    // The editor opened the current pack (its content is there and its composition is being
    // restored): the caption says continue from now on.
    void packOpened();
    bool anyPackOpened() const { return opened_; }

    void start() override;
    void onEnable() override;
    // Until the database is ready: then asks it once whether a pack was opened on an earlier run.
    void update() override;

private:
    void showCaption();

    bool opened_ = false;
    bool storeAsked_ = false;
};

}  // namespace vz
