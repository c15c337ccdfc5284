#include "scenes/VoiceView.h"

#include <nlohmann/json.hpp>

#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "platform/audio/AudioEngine.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/services/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/UIPopup.h"
#include "scenes/Icons.h"
#include "scenes/Layout.h"
#include "scenes/SessionDump.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"
#include "voice/AudioRenderer.h"
#include "voice/Mic.h"
#include "voice/NoRecordPermissionInfoPopup.h"
#include "voice/PreRecordCounterPopup.h"
#include "voice/RecordingMeter.h"
#include "voice/VoiceCalibration.h"
#include "voice/VoiceNotice.h"
#include "voice/VoicePatternRecorder.h"

namespace vz::scenes {

using namespace platform;
namespace tl = orlenti::Vesmira::comp::TrackList;

namespace {

// Puts the button at the bottom centre of the card, in the same place in each popup here, and
// returns the Button so that the caller can add a click handler or keep it.
Button* cardButton(Node* card, const std::string& name, const std::string& text, Color c) {
    Node* n = Widgets::button(card, name, text, c, 42);
    n->rect = RectTransform::at({0.5f, 0}, {0, 90}, {360, 120});
    return n->getComponent<Button>();
}

// The countdown: a large count of the seconds left over a bar that empties, the advice, Cancel.
void buildCounter(Node* popups) {
    Node* card = Widgets::dialog(popups, PreRecordCounterPopup::kClassName, "Get ready", "", 900);
    if (Node* body = card->findChild("Text")) body->setActive(false);
    Node* root = card->parent();
    auto* p = root->addComponent<PreRecordCounterPopup>();
    p->uiPopup = root->getComponent<UIPopup>();
    Node* count = Widgets::label(card, "Count", "3", 220, Theme::text, true);
    count->rect = RectTransform::at({0.5f, 1}, {0, -270}, {400, 240});
    count->rect.pivot = {0.5f, 0.5f};
    p->timeoutProgressor.count = count->getComponent<UIText>();
    Node* bar = Widgets::panel(card, "Progress", Theme::panel, 14);
    bar->rect = RectTransform::at({0.5f, 1}, {0, -440}, {720, 28});
    Node* fill = Widgets::panel(bar, "Fill", Color{0.86f, 0.20f, 0.24f, 1}, 14);
    fill->rect = RectTransform::stretch();
    auto* progress = bar->addComponent<ProgressBar>();
    progress->fill = fill->getComponent<UIImage>();
    progress->fill->fillAmount = 1;
    p->timeoutProgressor.bar = progress;
    p->timeoutProgressor.maxValue = 3;
    Label* info = Widgets::text(card, "InfoLabel", RectTransform::at({0.5f, 1}, {0, -550}, {780, 110}),
                                "Put on headphones so that the song is not recorded with your voice.", 36,
                                Theme::textDim, false, TextAlign::Center, 2);
    p->infoLabel = &info->node();
    p->replaceLabel =
        Widgets::text(card, "ReplaceLabel", RectTransform::at({0.5f, 1}, {0, -668}, {780, 76}), "",
                      {.size = 36,
                       .color = Theme::text,
                       .bold = true,
                       .align = TextAlign::Center,
                       .minSize = Theme::minTextSize});
    p->replaceLabel->node().setActive(false);
    p->cancelButton = cardButton(card, "CancelButton", "Cancel", Theme::panel);
}

// One popup serves two cases: the component holds both messages and the label that shows them. The
// label starts with the permission message.
void buildNoPermission(Node* popups) {
    Node* card =
        Widgets::dialog(popups, NoRecordPermissionInfoPopup::kClassName, "Microphone unavailable", "", 620);
    Node* root = card->parent();
    auto* p = root->addComponent<NoRecordPermissionInfoPopup>();
    p->uiPopup = root->getComponent<UIPopup>();
    if (Node* body = card->findChild("Text")) body->setActive(false);
    p->noPermissionText =
        "Vesmira may not use the microphone. Allow it in the settings to record your voice.";
    p->noMicrophoneText = "No microphone was found. Connect one to record your voice.";
    p->infoText = Widgets::text(card, "Info", RectTransform::stretch(50, 170, 50, 140), p->noPermissionText,
                                40, Theme::textDim, false, TextAlign::Center, 4);
    cardButton(card, "OkButton", "OK", Theme::accent)->onClick.add([] {
        PopupManager::hidePopup(NoRecordPermissionInfoPopup::kClassName);
    });
}

// Shows each VoiceNotice; listens for its whole life (the popup's root is inactive while hidden).
void buildNotice(Node* popups) {
    Node* card = Widgets::dialog(popups, VoiceNotice::POPUP_NAME, "", "", 620);
    if (Node* body = card->findChild("Text")) body->setActive(false);
    // Stays null when the card has no "Title", and the handler below then sets the body alone.
    UIText* title = card->findChild("Title") ? card->findChild("Title")->getComponent<UIText>() : nullptr;
    Label* body = Widgets::text(card, "Body", RectTransform::stretch(50, 170, 50, 140), "", 40,
                                Theme::textDim, false, TextAlign::Center, 4);
    cardButton(card, "OkButton", "OK", Theme::accent)->onClick.add([] {
        PopupManager::hidePopup(VoiceNotice::POPUP_NAME);
    });
    // The handler is not removed when the popup goes, so it can outlive the card. `title` and
    // `body` are raw pointers into the card's tree, and this reference is what stops a late notice
    // from using them.
    NodeRef alive(card);
    Signals::get<VoiceNotice>().add([alive, title, body](const std::string& t, const std::string& b) {
        if (!alive) return;
        if (title) title->text = t;
        body->text = b;
        PopupManager::showPopup(VoiceNotice::POPUP_NAME);
    });
}

// The More page's row: what the calibration stored and the button that runs it.
void buildCalibrateRow(Node* voice, Node* moreView, tl::TrackList& grid) {
    auto* cal = voice->addComponent<comp::VoiceCalibration>(grid);
    cal->clickSource = Engine::instance().audio().createSource("calibration click");
    if (!moreView) return;
    Node* row = Widgets::panel(moreView, "Calibration", Theme::panelLight, 32);
    row->rect = Layout::topBand(640, 220, 60, 60);
    Node* name = Widgets::label(row, "Name", "Microphone timing", 44, Theme::text, true);
    name->rect = Layout::topLeft(48, 40, 600, 60);
    name->getComponent<UIText>()->align = TextAlign::Left;
    Node* status = Widgets::label(row, "Status", comp::VoiceCalibration::statusLine(), 34, Theme::textDim);
    status->rect = Layout::topLeft(48, 120, 600, 50);
    cal->statusText = status->getComponent<UIText>();
    cal->statusText->align = TextAlign::Left;
    Node* b = Widgets::button(row, "CalibrateButton", "Calibrate", Theme::accent, 40);
    b->rect = Layout::topRight(40, 50, 300, 120);
    b->getComponent<Button>()->onClick.add([cal] { cal->calibrate(); });
}

// Over the grid, right above the bottom panel while a take records: a red dot, the time the take
// has run and the microphone's level.
void buildMeter(Node* voice, Node* bottomPanel) {
    auto* meter = voice->addComponent<comp::RecordingMeter>();
    if (!bottomPanel) return;
    Node* pill = Widgets::panel(bottomPanel, "RecordingMeter", Theme::panel, 44);
    pill->rect = RectTransform::at({0.5f, 1}, {0, 112}, {460, 88});
    pill->rect.pivot = {0.5f, 1};
    pill->getComponent<UIImage>()->raycastTarget = false;
    Node* dot = Widgets::panel(pill, "Dot", Color{0.86f, 0.20f, 0.24f, 1}, 14);
    dot->rect = Layout::centre(-186, 0, 28, 28);
    meter->timeText = Widgets::text(pill, "Elapsed", Layout::topLeft(76, 14, 120, 60), "0:00",
                                    {.size = 40, .color = Theme::text, .bold = true});
    Node* track = Widgets::panel(pill, "Level", Theme::panelLight, 10);
    track->rect = Layout::topLeft(210, 34, 220, 20);
    Node* fill = Widgets::panel(track, "Fill", Color{0.25f, 0.78f, 0.62f, 1}, 10);
    fill->rect = RectTransform::stretch();
    meter->levelFill = fill->getComponent<UIImage>();
    meter->levelFill->fillAmount = 0;
    meter->panel = pill;
    pill->setActive(false);
}

}  // namespace

void VoiceView::build(comp::TrackListEditorMB& editor, Node* popups, Button* micButton, Node* moreView) {
    tl::TrackList& grid = *editor.grid();
    Node* voice = Node::create("VoiceRecorder", &editor.node());
    voice->addComponent<comp::Mic>();
    voice->addComponent<AudioRenderer>();
    auto* rec = voice->addComponent<comp::VoicePatternRecorder>(grid, editor);
    rec->micSprite = Icons::get("mic");
    rec->recSprite = Icons::get("stop");
    rec->idleColor = Theme::panelLight;
    if (micButton) {
        rec->micBackground = micButton->node().getComponent<UIImage>();
        rec->setMicButton(micButton);
        micButton->setInteractable(true);
    }
    buildCounter(popups);
    buildNoPermission(popups);
    buildNotice(popups);
    buildCalibrateRow(voice, moreView, grid);
    Node* transport = micButton ? micButton->node().parent() : nullptr;
    buildMeter(voice, transport ? transport->parent() : nullptr);

    SessionDump::addSection("voice", [] {
        auto* r = comp::VoicePatternRecorder::I;
        if (!r) return nlohmann::json(nullptr);
        nlohmann::json j{{"state", comp::VoicePatternRecorder::stateName(r->state())},
                         {"fileName", r->uniqMicFilename()},
                         {"chunks", comp::Mic::I ? comp::Mic::I->sampleCount() : 0},
                         {"micButtonInteractable", r->micButton && r->micButton->interactable}};
        if (auto shift = r->lastAlignmentShift()) j["alignmentShift"] = *shift;
        if (r->state() == comp::VoicePatternRecorder::State::Countdown) j["countdown"] = r->countdownLeft();
        return j;
    });
}

}  // namespace vz::scenes
