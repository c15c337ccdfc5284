#include "scenes/MainScene.h"

#include <functional>
#include <vector>

#include "appcore/AnalyticsManager.h"
#include "appcore/BusyLocker.h"
#include "appcore/Util.h"
#include "editor/screen/TrackListEditorMB.h"
#include "export/mytracks/MyTracksView.h"
#include "onboarding/NotificationManager.h"
#include "onboarding/SocialSdkController.h"
#include "packs/PackBox.h"
#include "persistence/DBSingleton.h"
#include "platform/render/Camera.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/scene/SceneLoad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIPopup.h"
#include "scenes/AppLauncher.h"
#include "scenes/CatalogueView.h"
#include "scenes/ChoosePackPopupView.h"
#include "scenes/DownloadPackDialogView.h"
#include "scenes/EditorSessionSections.h"
#include "scenes/EditorView.h"
#include "scenes/EngagementView.h"
#include "scenes/ExportView.h"
#include "scenes/MorePage.h"
#include "scenes/MyTracksPage.h"
#include "scenes/PackFailedDialogView.h"
#include "scenes/StorageNoticeDialog.h"
#include "scenes/Theme.h"
#include "scenes/TutorialView.h"
#include "scenes/VoiceView.h"
#include "scenes/Widgets.h"
#include "shell/App.h"
#include "shell/BusyViewLocker.h"
#include "shell/MainCameraSizeFixer.h"
#include "shell/SafeAreaPinner.h"

namespace vz::scenes {

using namespace platform;

namespace {
// startLoad resets this and sets root; the other pointers stay null until the step that fills them
// has run, so refs() can show a partly filled record during loading.
MainSceneRefs g_refs;
// Holds the address of AppLauncher's config, not a copy, so that object has to outlive the App
// component it is given to.
so::AppConfig* g_config = nullptr;

void buildWorld() {
    Node* cam = Node::create("MainCamera", g_refs.root);
    cam->position = {0, 0, -10};
    auto* camera = cam->addComponent<Camera>();
    camera->orthographicSize = 8;
    camera->background = Theme::background;
    auto* fixer = cam->addComponent<MainCameraSizeFixer>();
    fixer->camera = camera;
    // Left empty here; EditorView::build receives it in the last step.
    g_refs.world = Node::create("World", g_refs.root);
}

void buildCanvas() {
    g_refs.canvas = Node::createUI("Canvas", g_refs.root);
    g_refs.canvas->rect = RectTransform::stretch();
    Node* safe = Node::createUI("SafeArea", g_refs.canvas);
    safe->addComponent<comp::SafeAreaPinner>();
    // The views sit inside the safe area, while curtains, popups and the busy view are added
    // directly to the canvas and can cover the whole screen.
    g_refs.views = Node::createUI("Views", safe);
    g_refs.views->rect = RectTransform::stretch();
}

void buildOverlays() {
    Node* top = Widgets::panel(g_refs.canvas, "TopCurtain", Theme::panel);
    top->rect = RectTransform::stretch();
    top->rect.anchorMin = {0, 1};
    top->rect.sizeDelta.y = 0;  // grows only into a safe-area inset
    top->getComponent<UIImage>()->raycastTarget = false;
    Node* bottom = Widgets::panel(g_refs.canvas, "BottomCurtain", Theme::panel);
    bottom->rect = RectTransform::stretch();
    bottom->rect.anchorMax = {1, 0};
    bottom->rect.sizeDelta.y = 0;
    bottom->getComponent<UIImage>()->raycastTarget = false;

    Node* hider = Widgets::panel(g_refs.canvas, "Hider", Theme::background);
    hider->rect = RectTransform::stretch();

    g_refs.popups = Node::createUI("Popups", g_refs.canvas);
    g_refs.popups->rect = RectTransform::stretch();

    Node* noNet =
        Widgets::dialog(g_refs.popups, "NoInternetDialog", "No connection",
                        "The sound pack could not be loaded.\nCheck your connection and try again.");
    Node* ok = Widgets::button(noNet, "OkButton", "OK", Theme::panel);
    ok->rect = RectTransform::at({0.5f, 0}, {-190, 90}, {360, 120});
    ok->getComponent<Button>()->onClick.add([] { PopupManager::hidePopup("NoInternetDialog"); });
    Node* retry = Widgets::button(noNet, "RetryButton", "Retry", Theme::accent);
    retry->rect = RectTransform::at({0.5f, 0}, {190, 90}, {360, 120});
    retry->getComponent<Button>()->onClick.add([] {
        if (App::I) App::I->retryAfterNoInternet();
    });
    DownloadPackDialogView::build(g_refs.popups);

    // Hints of a line over the lower part of the screen, over the popups; they take no touch.
    Node* toastRoot = Node::createUI("Toast", g_refs.canvas);
    toastRoot->rect = RectTransform::stretch();
    auto* toast = toastRoot->addComponent<Toast>();
    toast->panel = Widgets::panel(toastRoot, "Panel", Color{0.02f, 0.02f, 0.03f, 0.92f}, 40);
    toast->panel->rect = RectTransform::at({0.5f, 0}, {0, 700}, {900, 96});
    toast->panel->getComponent<UIImage>()->raycastTarget = false;
    toast->label = Widgets::text(
        toast->panel, "Text", RectTransform::stretch(30, 0, 30, 0), "",
        {.size = 38, .color = Theme::text, .align = TextAlign::Center, .minSize = Theme::minTextSize});
    toast->panel->setActive(false);
    PackFailedDialogView::build(g_refs.popups);
    StorageNoticeDialog::build(g_refs.popups);

    // The busy view: over everything, takes every touch while shown.
    Node* busy = Widgets::panel(g_refs.canvas, "BusyViewLocker", Color{0, 0, 0, 0.45f});
    busy->rect = RectTransform::stretch();
    auto* bvl = busy->addComponent<comp::BusyViewLocker>();
    bvl->loadingIndicator = Widgets::spinner(busy, "Spinner", 120);
    bvl->loadingIndicator->rect = RectTransform::at({0.5f, 0.5f}, {0, 0}, {140, 140});
    bvl->waitingInfoLabel = Widgets::label(busy, "WaitingInfo", "Just a moment…", 40, Theme::textDim);
    bvl->waitingInfoLabel->rect = RectTransform::at({0.5f, 0.5f}, {0, -140}, {900, 80});
    bvl->cancelButton = Widgets::button(busy, "CancelButton", "Cancel", Theme::panelLight);
    bvl->cancelButton->rect = RectTransform::at({0.5f, 0.5f}, {0, -420}, {360, 120});
    bvl->cancelButton->getComponent<Button>()->onClick.add([] { BusyLocker::requestNetworkCancel(); });
    bvl->progressLabel = Widgets::panel(busy, "Progress", Theme::panelLight, 16);
    bvl->progressLabel->rect = RectTransform::at({0.5f, 0.5f}, {0, -260}, {600, 32});
    bvl->progressor = Widgets::panel(bvl->progressLabel, "Fill", Theme::accent, 16);
    bvl->progressor->rect = RectTransform::stretch();
    bvl->progressor->getComponent<UIImage>()->fillAmount = 0;
    Node* pct = Widgets::label(bvl->progressLabel, "Percent", "0%", 36, Theme::text, true);
    pct->rect = RectTransform::at({0.5f, 0.5f}, {0, -60}, {300, 60});
    bvl->progressorText = pct->getComponent<UIText>();
    busy->addComponent<UIPopup>("General", "BusyViewLocker");

    g_refs.root->addComponent<AnalyticsManager>();
    g_refs.root->addComponent<NotificationManager>();
    g_refs.root->addComponent<SocialSdkController>();
    g_refs.root->addComponent<DBSingleton>();
    auto* app = g_refs.root->addComponent<App>();
    app->config = g_config;
    app->noInternetRetryButton = retry;
    app->noInternetOkButton = ok;
    app->topCurtain = top->getComponent<UIImage>();
    app->bottomCurtain = bottom->getComponent<UIImage>();
    app->hider = hider;
    app->mainCamera = g_refs.root->find("MainCamera")->getComponent<Camera>();
    app->mcsf = g_refs.root->find("MainCamera")->getComponent<MainCameraSizeFixer>();
    app->mcsf->canvas = g_refs.canvas;
}
// The editor, the catalogue and the popups of both, wired to the editor screen.
void buildScreens() {
    std::unique_ptr<so::PackBox> box = so::PackBox::load(AppLauncher::packsDir());
    EditorRefs ed = EditorView::build(g_refs.root->find("MainCamera"), g_refs.world, g_refs.canvas,
                                      g_refs.views, g_refs.popups);
    CatalogueRefs cat = CatalogueView::build(g_refs.views, box.get());
    ChoosePackPopupView::build(g_refs.popups);
    comp::TrackListEditorMB* e = ed.editor;
    e->tabs().footerButtons = {cat.packTab, cat.myTracksTab, cat.moreTab};
    e->tabs().packSelectorButton = cat.packTab;
    e->tabs().myTracksButton = cat.myTracksTab;
    e->tabs().moreButton = cat.moreTab;
    e->packChoice().lastPackButton = cat.lastPackButton;
    e->tabs().lastUsedPackInfoGO = cat.lastPackGO;
    e->tabs().packSelectorView = cat.packSelectorView;
    e->tabs().mainView = cat.mainView;
    e->tabs().myTracksView = cat.myTracksView;
    e->tabs().moreView = cat.moreView;
    wdgt::MyTracksView* myTracks = MyTracksPage::build(&cat.myTracksView->node(), g_refs.popups, e);
    e->packChoice().setPackBox(std::move(box));
    g_refs.root->getComponent<App>()->packSelector = cat.packSelector;
    ExportView::build(g_refs.root, *e, g_refs.popups, ed.exportButton,
                      myTracks ? myTracks->trackPopup : nullptr);
    VoiceView::build(*e, g_refs.popups, ed.micButton, &cat.moreView->node());
    TutorialView::build(g_refs.root, &ed.tracklistEditorView->node(), g_refs.popups, e, cat.packSelector);
    EditorSessionSections::install();
    MyTracksPage::installSections();
    TutorialView::installSections();
    MorePage::build(&cat.moreView->node(), AppLauncher::packsDir() + "/credits.txt");
    MorePage::installSections();
    EngagementView::build(g_refs.root, g_refs.popups, e);
}
}  // namespace

const MainSceneRefs& MainScene::refs() { return g_refs; }

std::shared_ptr<SceneLoad> MainScene::startLoad() {
    g_config = &AppLauncher::config();
    // Drops pointers from an earlier build, so no step can pick up a node of a previous scene.
    g_refs = {};
    g_refs.root = Node::create("Main");
    // Deactivated before a step adds anything, so components do not start working in a half-built
    // tree.
    g_refs.root->setActive(false);
    std::vector<std::function<void()>> steps{buildWorld, buildCanvas, buildOverlays, buildScreens};
    return SceneLoad::start(g_refs.root, std::move(steps));
}

}  // namespace vz::scenes
