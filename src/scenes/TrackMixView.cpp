#include "scenes/TrackMixView.h"

#include <string>

#include "editor/grid/TrackHeaders.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackMixPopup.h"
#include "editor/transport/PositionReadout.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIPopup.h"
#include "scenes/Icons.h"
#include "scenes/Layout.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"

namespace vz::scenes {

using namespace platform;
namespace tl = orlenti::Vesmira::comp::TrackList;

namespace {

// The headers' column and a header, canvas units.
constexpr float kHeaderColumn = 92;
constexpr float kHeader = 76;

tl::TrackMixPopup* buildPopup(Node* popups, tl::GridMix& mix) {
    Node* card = Widgets::dialog(popups, tl::TrackMixPopup::POPUP_NAME, "Track", "", 760);
    Node* root = card->parent();
    auto* c = root->addComponent<tl::TrackMixPopup>(mix);
    c->popup = root->getComponent<UIPopup>();
    c->onColor = Theme::accent;
    c->offColor = Theme::panel;
    if (Node* title = card->findChild("Title")) c->title = title->getComponent<UIText>();
    Widgets::text(card, "VolumeLabel", Layout::topLeft(60, 190, 300, 60), "Volume",
                  {.size = 40, .color = Theme::text, .bold = true});
    c->volumeText = Widgets::text(card, "VolumeValue", Layout::topRight(60, 190, 240, 60), "100 %",
                                  {.size = 40, .color = Theme::textDim, .align = TextAlign::Right});
    Node* track = Widgets::panel(card, "VolumeSlider", Theme::panel, 30);
    track->rect = Layout::topLeft(60, 270, 780, 90);
    Node* fill = Widgets::panel(track, "Fill", Theme::accent, 30);
    fill->getComponent<UIImage>()->raycastTarget = false;
    auto* slider = track->addComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = tl::GridMix::kMaxVolume * 100.0f;
    slider->fill = fill;
    c->volumeSlider = slider;
    Node* mute = Widgets::button(card, "MuteButton", "Mute", Theme::panel, 44);
    mute->rect = Layout::topLeft(60, 410, 370, 144);
    c->muteButton = mute->getComponent<Button>();
    Node* solo = Widgets::button(card, "SoloButton", "Solo", Theme::panel, 44);
    solo->rect = Layout::topRight(60, 410, 370, 144);
    c->soloButton = solo->getComponent<Button>();
    Node* close = Widgets::button(card, "CloseButton", "Done", Theme::accent, 44);
    close->rect = Layout::bottomBand(40, 144, 240, 240);
    c->closeButton = close->getComponent<Button>();
    return c;
}

}  // namespace

void TrackMixView::build(tl::TrackList& grid, Node* ev, Node* topBar, Node* transport, Node* popups) {
    // The read-outs beside the time, and the tempo.
    auto* readout = topBar->addComponent<tl::PositionReadout>();
    readout->position =
        Widgets::text(topBar, "Position", Layout::topLeft(544, 150, 260, 46), "Bar 1 \u00b7 Beat 1",
                      {.size = 33, .color = Theme::textDim, .align = TextAlign::Center});
    readout->tempo = Widgets::text(transport, "Tempo", Layout::centre(455, 0, 160, 60), "",
                                   {.size = 34, .color = Theme::textDim, .align = TextAlign::Center});

    // Back to the start, for touch as Home is on a keyboard.
    Node* start = Widgets::panel(transport, "GoToStartButton", Theme::panelLight, 55);
    start->rect = Layout::centre(-455, 0, 110, 110);
    Widgets::touchArea(start);
    auto* startButton = start->addComponent<Button>();
    Widgets::image(start, "Icon", Layout::centre(0, 0, 56, 56), Icons::get("back"), Theme::text);
    startButton->onClick.add([&grid] {
        if (grid.voiceRow.recording()) return;
        grid.transport.seekToCol(0);
    });

    // One header a row, kept beside its row, in a column of their own: the grid rests right of it.
    Node* column = Widgets::panel(ev, "TrackHeaders", Theme::panel);
    column->rect.anchorMin = {0, 0};
    column->rect.anchorMax = {0, 1};
    column->rect.pivot = {0, 0.5f};
    column->rect.sizeDelta = {kHeaderColumn, 0};
    column->setSiblingIndex(0);  // under the bars
    Node* hairline = Widgets::panel(column, "Hairline", Theme::hairline);
    hairline->rect.anchorMin = {1, 0};
    hairline->rect.anchorMax = {1, 1};
    hairline->rect.pivot = {1, 0.5f};
    hairline->rect.sizeDelta = {2, 0};
    grid.camera.setLeftMargin(kHeaderColumn);
    auto* headers = column->addComponent<tl::TrackHeaders>(grid, *buildPopup(popups, grid.mix));
    for (int r = 0; r < tl::TrackHeaders::ROWS; ++r) {
        Node* h = Widgets::panel(column, "TrackHeader " + std::to_string(r), Theme::panelLight, 20);
        h->rect = RectTransform::at({0, 0}, {(kHeaderColumn - kHeader) / 2, 0}, {kHeader, kHeader});
        h->rect.pivot = {0, 0.5f};  // its y is the row's centre
        auto& slot = headers->headers[static_cast<size_t>(r)];
        slot.node = h;
        Widgets::touchArea(h);
        slot.button = h->addComponent<Button>();
        slot.state =
            Widgets::text(h, "State", RectTransform::stretch(4, 4, 4, 4), "",
                          {.size = 36, .color = Theme::text, .bold = true, .align = TextAlign::Center});
    }
}

}  // namespace vz::scenes
