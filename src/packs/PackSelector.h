#pragma once
// The pack catalogue screen: genre rows of pack cards (or one flat list), the streamed previews,
// and the cards' interactivity. Cards reach it through the signals of the app (AppSignals.h).
// It sits on the catalogue page; the app root holds it as App::packSelector. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"
#include "platform/signals/Signal.h"

namespace vz::platform {
class AudioSource;
class Node;
class ScrollRect;
class StreamingAudioPlayer;
}  // namespace vz::platform
namespace orlenti::Vesmira::comp {
class PackInfoWidget;
}

namespace vz {
class PackGenresController;
}
namespace vz::so {
class PackBox;
}

namespace vz::wdgt {

class PackSelector : public platform::Component {
public:
    using CardFactory = std::function<orlenti::Vesmira::comp::PackInfoWidget*(platform::Node* parent)>;

    // The catalogue screen's selector while it exists (set in awake); null otherwise.
    static PackSelector* I;

    bool groupByGenres = true;
    PackGenresController* packGenresController = nullptr;
    // The catalogue the flat layout lists, set by the scene that builds the selector.
    so::PackBox* packBox = nullptr;
    // The flat layout's parts.
    platform::Node* container = nullptr;
    platform::ScrollRect* packsScrollRect = nullptr;
    CardFactory cardTemplate;
    platform::Color topCurtainColor{0.1f, 0.1f, 0.13f, 1}, bottomCurtainColor{0.1f, 0.1f, 0.13f, 1};
    platform::AudioSource* previewAS = nullptr;
    // Streams a URL through previewAS.
    std::unique_ptr<platform::StreamingAudioPlayer> asd;
    std::optional<std::string> currentPlayingPreviewForPack;

    PackSelector();
    ~PackSelector() override;

    // The genre rows exist and their data is loaded.
    bool isReady() const;
    // Toggles the preview of `piw`'s pack.
    void playPreview(orlenti::Vesmira::comp::PackInfoWidget* piw);
    void stopAllPreviews();
    void turnInteractiveOn();
    void turnInteractiveOff();
    // Whether cards take taps now: on since the last turnInteractiveOn, off from a pick
    // (OnPackSelect) on. Cards that were inactive when the signal went out take it from here.
    bool interactive() const { return interactive_; }
    void refresh();
    // Opens the first card found whose pack has a tutorial, or that pack when its card is not
    // made (out of view).
    void openFirstPack();

    // Every card in existence, shown or not, in creation order.
    static const std::vector<orlenti::Vesmira::comp::PackInfoWidget*>& cards();
    static void registerCard(orlenti::Vesmira::comp::PackInfoWidget* card);
    static void unregisterCard(orlenti::Vesmira::comp::PackInfoWidget* card);

    void awake() override;
    void onDestroy() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void startPreview(orlenti::Vesmira::comp::PackInfoWidget* piw);
    void layout();
    platform::Routine startRoutine_();
    // Looks in the content cache for the packs not known yet to be downloaded or not, for their
    // cards' download size.
    platform::Routine checkDownloaded();

    bool interactive_ = true;
};

}  // namespace vz::wdgt
