#pragma once
// One pack card of the catalogue: cover, title, the pack's tempo and key, genre, hit badge, the
// download size of a pack not downloaded yet, coming-soon overlay and a preview button with a
// play or stop icon. Tapping the card asks for the pack (SelectPack) when it is available, and
// says when it comes when it is not; the preview button asks the selector to toggle its preview
// (PlayPreviewForPIW). While enabled it follows the selector's signals. Main thread only.
#include <string>

#include "platform/render/Image.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class Button;
class Node;
class UIImage;
class UIText;
}  // namespace vz::platform
namespace vz::so {
class PackInfo;
}
namespace vz::wdgt {
class PackSelector;
}

namespace orlenti::Vesmira::comp {

class PackInfoWidget : public vz::platform::Component {
public:
    vz::wdgt::PackSelector* packSelector = nullptr;
    vz::platform::Button* button = nullptr;
    vz::platform::Button* previewPackButton = nullptr;
    vz::platform::UIImage* visibleButtonImage = nullptr;
    vz::platform::ImagePtr playSprite, stopSprite;
    vz::platform::UIText* titleLabel = nullptr;
    vz::platform::UIText* genreLabel = nullptr;  // optional
    // "150 BPM · F minor" under the title; the genre takes its line when the catalogue has neither.
    vz::platform::UIText* factsLabel = nullptr;  // optional
    // Shown while the pack is known not to be downloaded: "4.8 MB".
    vz::platform::Node* downloadBadge = nullptr;  // optional
    vz::platform::UIText* downloadSizeLabel = nullptr;
    vz::platform::UIImage* coverImage = nullptr;
    vz::platform::Node* indicatorHit = nullptr;
    vz::platform::Node* comingSoonImage = nullptr;
    vz::platform::UIText* availableSinceLabel = nullptr;

    vz::so::PackInfo* packInfo() const { return _packInfo; }
    // Shows the pack's title, genre and cover, then renders.
    void setPackInfo(vz::so::PackInfo* info);
    const std::string& packName() const;

    void render();
    void renderPlayButton();
    void renderStopButton();
    // The preview button's action.
    void previewPack();
    // "150 BPM · F minor", "150 BPM", "F minor" or empty: what the descriptor has.
    static std::string factsText(const vz::so::PackInfo& info);
    // The card's action: an available pack is asked for; a coming-soon one says when it comes.
    void startLoadingPack();
    void enableInteractive();
    void disableInteractive();
    void onPackSelect();

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDestroy() override;

private:
    vz::so::PackInfo* _packInfo = nullptr;
};

}  // namespace orlenti::Vesmira::comp
