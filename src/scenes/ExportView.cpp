#include "scenes/ExportView.h"

#include <nlohmann/json.hpp>

#include "appcore/AnalyticsManager.h"
#include "appcore/Constants.h"
#include "appcore/UI.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "export/ExportFailedDialog.h"
#include "export/ExportProgressDialog.h"
#include "export/ExportSettingsDialog.h"
#include "export/OutputAudioRecorder.h"
#include "export/TrackListExporterMB.h"
#include "export/TrackNameInputDialog.h"
#include "export/mytracks/TrackPopupDialog.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/TextInputField.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIPopup.h"
#include "scenes/SessionDump.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"
#include "shell/App.h"

namespace vz::scenes {

using namespace platform;
namespace tl = orlenti::Vesmira::comp::TrackList;

namespace {

// Places a button in the card's bottom row, with x as the offset of its middle from the card's
// centre line. The caller picks x and w so that neighbours don't overlap.
Button* addButton(Node* card, const std::string& name, const std::string& text, Color c, float x, float w) {
    Node* n = Widgets::button(card, name, text, c, 40);
    n->rect = RectTransform::at({0.5f, 0}, {x, 90}, {w, 120});
    return n->getComponent<Button>();
}

TextInputField* nameField(Node* card, float y) {
    Node* f = Widgets::panel(card, "NameField", Theme::panel, 24);
    f->rect = RectTransform::at({0.5f, 1}, {0, y}, {780, 110});
    auto* field = f->addComponent<TextInputField>();
    field->characterLimit = orlenti::Vesmira::Constants::TRACK_NAME_MAX_LENGTH;
    Node* t = Widgets::label(f, "Text", "", 42, Theme::text);
    t->rect = RectTransform::stretch(24, 0, 24, 0);
    field->textComponent = t->getComponent<UIText>();
    field->textComponent->align = TextAlign::Left;
    Node* caret = Widgets::panel(f, "Caret", Theme::accent);
    caret->rect = RectTransform::at({0, 0.5f}, {24, 0}, {4, 60});
    field->caret = caret;
    return field;
}

Toggle* toggleRow(Node* card, const std::string& name, const std::string& text, float y,
                  bool wideTouch = false) {
    Node* row = Node::createUI(name + "Row", card);
    row->rect = RectTransform::at({0.5f, 1}, {0, y}, {780, 100});
    Widgets::text(row, "Label", RectTransform::stretch(0, 0, 200, 0), text, 40, Theme::text);
    Node* t = Widgets::panel(row, name, Theme::panel, 40);
    t->rect = RectTransform::at({1, 0.5f}, {-70, 0}, {140, 80});
    Node* knob = Widgets::panel(t, "Knob", Theme::text, 32);
    knob->rect = RectTransform::at({0, 0.5f}, {40, 0}, {64, 64});
    knob->getComponent<UIImage>()->raycastTarget = false;
    auto* toggle = t->addComponent<Toggle>();
    toggle->knob = knob;
    toggle->onColor = Theme::accent;
    toggle->offColor = Theme::panel;
    if (wideTouch) Widgets::touchArea(t);
    return toggle;
}

void buildNameDialog(Node* popups) {
    Node* card = Widgets::dialog(popups, TrackNameInputDialog::kClassName, "Name your track", "", 640);
    // This dialog has no message, so the body label that Widgets::dialog makes is hidden to leave
    // its place to the name field.
    if (Node* body = card->findChild("Text")) body->setActive(false);
    auto* d = card->parent()->addComponent<TrackNameInputDialog>();
    // The title, and the confirm label below, are handed over so that the dialog can change its
    // wording, as renaming does through setTexts.
    if (Node* title = card->findChild("Title")) d->titleText = title->getComponent<UIText>();
    d->inputFieldFileName = nameField(card, -230);
    // The three buttons span -410 to -170, -130 to 130 and 170 to 410, with gaps of 40; a wider
    // button needs the offsets moved as well.
    d->cancelButton = addButton(card, "CancelButton", "Cancel", Theme::panel, -290, 240);
    d->qualityButton = addButton(card, "QualityButton", "Quality…", Theme::panel, 0, 260);
    d->confirmButton = addButton(card, "ConfirmButton", "Export", Theme::accent, 290, 240);
    if (Node* label = d->confirmButton->node().findChild("Label"))
        d->confirmText = label->getComponent<UIText>();
}

// My tracks renames a track with the same dialog.
void wireRename(wdgt::TrackPopupDialog* menu) {
    // The menu is optional in build, and without one there is no rename to connect.
    if (!menu) return;
    menu->showNameDialog = [](wdgt::TrackPopupDialog::SaveAction save, const std::string& currentName) {
        // The dialog is looked up at each rename instead of being captured. If it isn't found, the
        // rename ends here and the save action is dropped without being called.
        auto* d = vz::UI::getDialog<TrackNameInputDialog>();
        if (!d) return;
        d->configure(std::move(save), currentName);
        d->setTexts("Rename your track", "Save");
        d->show();
    };
}

void buildSettingsDialog(Node* popups) {
    Node* card = Widgets::dialog(popups, ExportSettingsDialog::kClassName, "Export", "", 1000);
    if (Node* body = card->findChild("Text")) body->setActive(false);
    auto* d = card->parent()->addComponent<ExportSettingsDialog>();
    d->inputFieldFileName = nameField(card, -230);
    d->defaultQualityToggle = toggleRow(card, "DefaultQualityToggle", "Quick", -380);
    d->highQualityToggle = toggleRow(card, "HighQualityToggle", "High quality (played live)", -500);
    d->stemsToggle = toggleRow(card, "StemsToggle", "Stems: each track too", -620, true);
    d->cancelButton = addButton(card, "CancelButton", "Cancel", Theme::panel, -200, 340);
    d->confirmButton = addButton(card, "ConfirmButton", "Export", Theme::accent, 200, 340);
}

void buildProgressDialog(Node* popups) {
    Node* card = Widgets::dialog(popups, ExportProgressDialog::kClassName, "Recording your track",
                                 "The song plays once while it is recorded.", 620);
    auto* d = card->parent()->addComponent<ExportProgressDialog>();
    Node* bar = Widgets::panel(card, "Progress", Theme::panel);
    bar->rect = RectTransform::at({0.5f, 0}, {0, 240}, {720, 28});
    Node* fill = Widgets::panel(bar, "Fill", Theme::accent);
    // The fill covers the whole bar, and its fillAmount starts at 0 so that the bar is empty at
    // first.
    fill->rect = RectTransform::stretch();
    auto* progress = bar->addComponent<ProgressBar>();
    progress->fill = fill->getComponent<UIImage>();
    progress->fill->fillAmount = 0;
    d->progressor = progress;
    d->cancelButton = addButton(card, "CancelButton", "Cancel", Theme::panel, 0, 360);
}

template <typename D>
void buildMessageDialog(Node* popups, const std::string& title) {
    Node* card = Widgets::dialog(popups, D::kClassName, title, "", 560);
    auto* d = card->parent()->template addComponent<D>();
    if (Node* body = card->findChild("Text")) d->textLabel = body->getComponent<UIText>();
    if (Node* t = card->findChild("Title")) d->titleLabel = t->getComponent<UIText>();
    d->defaultTitle = title;
    d->closeButton = addButton(card, "OkButton", "OK", Theme::accent, 0, 360);
}

}  // namespace

void ExportView::build(Node* root, comp::TrackListEditorMB& editor, Node* popups, Button* exportButton,
                       wdgt::TrackPopupDialog* trackMenu) {
    auto* oar = root->addComponent<comp::OutputAudioRecorder>();
    if (auto* app = root->getComponent<App>()) app->oar = oar;

    auto* exporter = editor.node().addComponent<tl::TrackListExporterMB>(*editor.grid(), editor);
    exporter->outputRecorder = oar;
    exporter->logExportUse = [] { AnalyticsManager::LogExportUse(); };

    buildNameDialog(popups);
    wireRename(trackMenu);
    buildSettingsDialog(popups);
    buildProgressDialog(popups);
    buildMessageDialog<ExportFailedDialog>(popups, "Export failed");

    if (exportButton) {
        exportButton->setInteractable(true);
        exportButton->onClick.add([] {
            if (auto* e = tl::TrackListExporterMB::I) e->exportTrack();
        });
    }

    SessionDump::addSection("export", [] {
        auto* e = tl::TrackListExporterMB::I;
        if (!e) return nlohmann::json(nullptr);
        return nlohmann::json{{"state", tl::TrackListExporterMB::stateName(e->state())},
                              {"progress", e->progress()},
                              {"lastExportFileName", e->lastExportFileName},
                              {"lastProposalName", e->lastProposalName},
                              {"stems", e->lastStemFiles()},
                              {"failure", e->lastFailure()}};
    });
}

}  // namespace vz::scenes
