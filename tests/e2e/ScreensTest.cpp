// The screens end to end: catalogue, pack choice, palette drags, playback, previews.
#include <functional>

#include "ScreensFixture.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/TableViewCell.h"
#include "scenes/Widgets.h"

namespace {

using namespace vz;
using namespace vz::platform;
using orlenti::Vesmira::comp::PackInfoWidget;
using orlenti::Vesmira::comp::TrackList::TrackList;
using vz::test::ScreensTest;

// The catalogue page scrolls from any point of it: a drag that starts right of a row's last card
// (where only the page's background is), and the mouse wheel; the wheel moves a full row sideways.
TEST_F(ScreensTest, TheCatalogueScrollsFromAnEmptyPartOfARowAndWithTheWheel) {
    auto scrollOf = [](const char* path) {
        Node* n = Node::findByPath(path);
        return n ? n->getComponent<TableView>()->scrollRect() : nullptr;
    };
    ScrollRect* page = scrollOf("PackSelector/Genres");
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->maxScrollOffset().y, 0);
    const Vec2 row = at("GenreCell 1");
    const Vec2 empty{row.x * 1.9f, row.y};  // right of the row's two cards
    ASSERT_EQ(RenderSystem::raycastUI(empty), Node::findByPath("PackSelector"));
    finger(InputEvent::Type::FingerDown, empty);
    app->frames(1);
    for (int k = 1; k <= 10; ++k) {
        finger(InputEvent::Type::FingerMove, empty - Vec2{0, 15.f * k});
        app->frames(1);
    }
    finger(InputEvent::Type::FingerUp, empty - Vec2{0, 150});
    app->frames(30);
    const float dragged = page->scrollOffset().y;
    EXPECT_GT(dragged, 100);
    EXPECT_TRUE(editor().packChoice().isChoosingPack());  // a scroll, not a pick

    auto wheel = [&](Vec2 at, Vec2 notches) {
        InputEvent e{InputEvent::Type::Wheel, 0, at, {}};
        e.wheel = notches;
        Engine::instance().inject(e);
        app->frames(1);
    };
    wheel(empty, {0, -1});
    EXPECT_NEAR(page->scrollOffset().y, std::min(dragged + page->wheelStep, page->maxScrollOffset().y), 0.5);
    wheel(empty, {0, 20});
    EXPECT_EQ(page->scrollOffset().y, 0);
    ScrollRect* newRow = scrollOf("GenreCell 0/Cards");
    ASSERT_NE(newRow, nullptr);
    ASSERT_GT(newRow->maxScrollOffset().x, 0);  // three cards: wider than the screen
    wheel(at("GenreCell 0/PackInfoCell 0"), {1, 0});
    EXPECT_GT(newRow->scrollOffset().x, 0);
    EXPECT_EQ(page->scrollOffset().y, 0);
}

// Scrolled to its end, the catalogue's last row (its cards' titles and subtitles, or the empty
// row's hint) lies wholly above the tab bar, with a bar's height of free space below it.
TEST_F(ScreensTest, TheCatalogueEndsClearOfTheTabBar) {
    TableView* genres = Node::findByPath("PackSelector/Genres")->getComponent<TableView>();
    ScrollRect* page = genres->scrollRect();
    InputEvent e{InputEvent::Type::Wheel, 0, at("GenreCell 0"), {}};
    e.wheel = {0, -40};
    Engine::instance().inject(e);
    app->frames(2);
    ASSERT_GT(page->maxScrollOffset().y, 0);
    ASSERT_EQ(page->scrollOffset().y, page->maxScrollOffset().y);
    const Rect bar = Node::findByPath("MainView/Footer")->worldRect();
    TableViewCell* last = genres->visibleCellForRow(genres->rowCount() - 1);
    ASSERT_NE(last, nullptr);
    int seen = 0;
    std::function<void(Node&)> check = [&](Node& n) {
        if (!n.activeInHierarchy()) return;
        if (n.getComponent<Label>() || n.getComponent<UIText>()) {
            ++seen;
            EXPECT_GE(n.worldRect().yMin(), bar.yMax() + bar.h - 0.5f) << n.name();
        }
        for (size_t i = 0; i < n.childCount(); ++i) check(*n.child(i));
    };
    check(last->node());
    EXPECT_GT(seen, 0);
}

// Desktop keys act as the controls they stand for: Space plays and pauses, L switches the loop,
// Home brings the play position back to the start, Escape closes the topmost popup through its
// Cancel; with a popup up, Space does nothing.
TEST_F(ScreensTest, DesktopKeysPlayLoopRewindAndCloseThePopup) {
    auto key = [&](const char* k) {
        Engine::instance().inject({InputEvent::Type::Key, 0, {}, k});
        app->frames(3);
    };
    key("Space");  // the catalogue: there is no play button to press
    ASSERT_TRUE(openPack(0));
    TrackList* grid = editor().grid();
    ASSERT_NE(grid, nullptr);
    dragToCell("PatternsTV/Cell 0", 0, 12);
    ASSERT_EQ(tilesOnGrid(), 1);
    key("Space");
    ASSERT_TRUE(app->until([&] { return grid->transport.isPlaying(); }, 300));
    app->frames(60);
    EXPECT_FALSE(grid->playPosition.isIndicatorAtStartPos());
    key("Space");
    ASSERT_TRUE(app->until([&] { return !grid->transport.isPlaying(); }, 300));
    const bool looping = grid->transport.myDirector->wrapMode() == Director::WrapMode::Loop;
    key("L");
    EXPECT_NE(grid->transport.myDirector->wrapMode() == Director::WrapMode::Loop, looping);
    key("Home");
    EXPECT_TRUE(grid->playPosition.isIndicatorAtStartPos());

    tap("ClearAllButton");
    ASSERT_TRUE(
        app->until([] { return PopupManager::get("ClearTrackListConfirmationPopup")->isVisible(); }, 120));
    app->frames(30);
    key("Space");
    EXPECT_FALSE(grid->transport.isPlaying());  // the popup covers the play button
    key("Escape");
    EXPECT_TRUE(
        app->until([] { return !PopupManager::get("ClearTrackListConfirmationPopup")->isVisible(); }, 120));
    EXPECT_EQ(tilesOnGrid(), 1);  // cancelled, not cleared
}

// Every control a finger can press is at least 48 dp (144 canvas units) each way where it takes
// touches — its own rectangle or a wider touch area — on the catalogue and on the editor.
TEST_F(ScreensTest, EveryControlTakesTouchesOverAFingersSize) {
    auto check = [](const char* screen) {
        auto walk = [&](auto& self, Node* n) -> void {
            if (!n->activeInHierarchy()) return;
            if (auto* b = n->getComponent<Button>(); b && b->isActiveAndEnabled()) {
                const Rect r = scenes::Widgets::touchRect(*n);
                EXPECT_GE(r.w, scenes::Widgets::kMinTouch)
                    << screen << ": " << n->name() << " " << r.w << " x " << r.h;
                EXPECT_GE(r.h, scenes::Widgets::kMinTouch)
                    << screen << ": " << n->name() << " " << r.w << " x " << r.h;
            }
            for (size_t i = 0; i < n->childCount(); ++i) self(self, n->child(i));
        };
        for (const auto& root : Scene::roots()) walk(walk, root.get());
    };
    check("catalogue");
    ASSERT_TRUE(openPack(0));
    check("editor");
}

TEST_F(ScreensTest, FirstStartLandsOnTheCatalogueWithNoPack) {
    EXPECT_EQ(editor().packChoice().currentPackInfo(), nullptr);
    EXPECT_TRUE(editor().tabs().packSelectorButton->state);
    EXPECT_FALSE(editor().tabs().myTracksButton->state);
    EXPECT_TRUE(visible("MainView"));
    EXPECT_TRUE(visible("PackSelector"));
    EXPECT_FALSE(visible("TrackListEditorView"));
    EXPECT_EQ(tilesOnGrid(), 0);
    ASSERT_NE(card(0), nullptr);
    EXPECT_TRUE(card(0)->button->interactable);
    // The rows: "New", the genres in order, "Other" last.
    EXPECT_EQ(editor().packChoice().packBox->genres(),
              (std::vector<std::string>{"New", "Hip-Hop", "Pop", "Other"}));
    EXPECT_EQ(App::I->packSelector->packGenresController->genresScroller->rowCount(), 4);
    // No last pack stored yet: the first of the catalogue is shown and stored at once.
    EXPECT_EQ(Prefs::getString("LAST_PACK"), editor().packChoice().packBox->packInfos.front()->packName);
}

TEST_F(ScreensTest, OpeningAPackShowsTheEditorOnlyOnceItsContentIsLoaded) {
    so::PackInfo* neon = pack("neon_trap");
    tap("GenreCell 0/PackInfoCell 0");
    EXPECT_EQ(editor().packChoice().currentPackInfo(), neon);
    EXPECT_TRUE(BusyLocker::isBusy());
    EXPECT_FALSE(card(1)->button->interactable);  // no second pick while one opens
    bool shownEarly = false, sawLocked = false;
    ASSERT_TRUE(app->until(
        [&] {
            sawLocked = sawLocked || BusyLocker::isBusy();
            if (visible("TrackListEditorView") && (!neon->pack || neon->pack->notLoaded)) shownEarly = true;
            return !editor().packChoice().isChoosingPack();
        },
        3000));
    EXPECT_FALSE(shownEarly);
    EXPECT_TRUE(sawLocked);
    EXPECT_FALSE(BusyLocker::isBusy());
    EXPECT_TRUE(visible("TrackListEditorView"));
    EXPECT_FALSE(visible("MainView"));
    ASSERT_NE(neon->pack, nullptr);
    GroupTVCell* selected = editor().groupsTVController->selectedGroupsTVCell();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->row, 0);
    EXPECT_EQ(selected->patternsGroupSO(), neon->pack->groups[0]);
    EXPECT_EQ(editor().groupsTVController->tableView->scrollPosition(), 0);
    EXPECT_EQ(PatternsTVController::I->currentPatternsGroup(), neon->pack->groups[0]);
    EXPECT_NE(Node::findByPath("PatternsTV/Cell 0"), nullptr);
    EXPECT_EQ(Prefs::getString("LAST_PACK"), "neon_trap");
}

TEST_F(ScreensTest, ALoopHeldAndDraggedOntoTheGridIsStoredAndPlayedAloud) {
    ASSERT_TRUE(openPack(0));
    EXPECT_EQ(storedCells(), 0);
    // The new tile rides one row above the finger, so that the finger does not hide it.
    dragToCell("PatternsTV/Cell 0", 0, 12);
    EXPECT_EQ(tilesOnGrid(), 1);
    EXPECT_NE(editor().cp->getPresenterAtGridXY(0, 13), nullptr);
    EXPECT_EQ(storedCells(), 1);
    tap("GroupsTV/Cell 1");
    app->frames(3);
    EXPECT_TRUE(paletteShows(editor().packChoice().currentPack()->groups[1]));  // at the first tap
    dragToCell("PatternsTV/Cell 0", 4, 10);
    EXPECT_EQ(tilesOnGrid(), 2);
    EXPECT_EQ(storedCells(), 2);

    app->frames(60);
    EXPECT_LT(Engine::instance().audio().lastSecondRms(), 1e-4);  // silence before play
    tap("PlayPauseButton");
    ASSERT_TRUE(app->until([] { return TrackList::I->transport.isPlaying(); }, 200));
    app->frames(90);
    EXPECT_GT(Engine::instance().audio().lastSecondRms(), 0.01);
    tap("PlayPauseButton");
    EXPECT_FALSE(TrackList::I->transport.isPlaying());
}

// A second start with the same data: a headless session taps the last-pack button as soon as it
// waited for it, and the pack opens (the tap used to land on the busy screen of the start).
TEST_F(ScreensTest, ASessionOnASecondStartOpensTheLastPackFromItsButton) {
    ASSERT_TRUE(openPack(1));
    const std::string opened = editor().packChoice().currentPackInfo()->packName;
    ASSERT_TRUE(backToCatalogue());
    app.reset();
    AppContentCatalogue::reset();
    app = std::make_unique<test::AppHarness>((tmp->path / "data").string(), server.url("remote/"),
                                             (tmp->path / "catalogue").string());
    ASSERT_TRUE(app->launched);
    scenes::SessionScript script;
    std::string error;
    ASSERT_TRUE(
        script.parse("wait until \"LastPackButton\" 30\n"
                     "tap \"LastPackButton\"\n"
                     "wait until \"PatternsTV/Cell 0\" 30\n",
                     error))
        << error;
    ASSERT_EQ(script.run("", "", error), 0) << error;
    EXPECT_TRUE(visible("TrackListEditorView"));
    ASSERT_NE(editor().packChoice().currentPackInfo(), nullptr);
    EXPECT_EQ(editor().packChoice().currentPackInfo()->packName, opened);
}

TEST_F(ScreensTest, ReopeningTheSamePackRestoresItsGridWithoutLoadingAgain) {
    ASSERT_TRUE(openPack(0));
    dragToCell("PatternsTV/Cell 0", 3, 9);
    ASSERT_NE(editor().cp->getPresenterAtGridXY(3, 10), nullptr);
    const auto content = pack("neon_trap")->pack;
    ASSERT_TRUE(backToCatalogue());
    EXPECT_EQ(tilesOnGrid(), 0);  // the grid is emptied on screen, the database keeps it
    EXPECT_EQ(storedCells(), 1);
    EXPECT_TRUE(visible("PackSelector"));
    const int before = packRequests;
    ASSERT_TRUE(openPack(0));
    ASSERT_TRUE(app->until([] { return !editor().cp->isRestoring(); }, 600));
    EXPECT_EQ(packRequests, before);
    EXPECT_EQ(pack("neon_trap")->pack, content);
    EXPECT_NE(editor().cp->getPresenterAtGridXY(3, 10), nullptr);
    EXPECT_EQ(tilesOnGrid(), 1);
}

TEST_F(ScreensTest, AnotherPackReleasesTheFirstOne) {
    ASSERT_TRUE(openPack(0));
    dragToCell("PatternsTV/Cell 0", 1, 9);
    ASSERT_TRUE(backToCatalogue());
    ASSERT_TRUE(openPack(1));
    EXPECT_EQ(editor().packChoice().currentPackInfo(), pack("sunny_pop"));
    EXPECT_EQ(pack("neon_trap")->pack, nullptr);
    ASSERT_NE(pack("sunny_pop")->pack, nullptr);
    ASSERT_TRUE(app->until([] { return !editor().cp->isRestoring(); }, 600));
    EXPECT_EQ(tilesOnGrid(), 0);  // the other pack's composition is its own
    EXPECT_EQ(PatternsTVController::I->currentPatternsGroup(), pack("sunny_pop")->pack->groups[0]);
}

TEST_F(ScreensTest, APickWhileTheCatalogueSlidesInOpensOnceItStandsAndTheLastOneWins) {
    ASSERT_TRUE(openPack(0));
    tap("PackButton");
    ASSERT_TRUE(editor().packChoice().packSelectorViewIsBusy());
    tap("GenreCell 0/PackInfoCell 0");
    tap("GenreCell 0/PackInfoCell 1");
    EXPECT_TRUE(editor().packChoice().packSelectorViewIsBusy());
    EXPECT_EQ(editor().packChoice().currentPackInfo(), nullptr);  // not while it moves
    EXPECT_FALSE(BusyLocker::isBusy());
    ASSERT_TRUE(
        app->until([] { return !editor().packChoice().isChoosingPack() && !BusyLocker::isBusy(); }, 3000));
    EXPECT_EQ(editor().packChoice().currentPackInfo(), pack("sunny_pop"));
}

TEST_F(ScreensTest, PreviewsToggleAndSwitchBetweenPacks) {
    wdgt::PackSelector* selector = App::I->packSelector;
    PackInfoWidget* first = card(0);
    PackInfoWidget* second = card(1);
    ASSERT_TRUE(first && second);
    auto icon = [](PackInfoWidget* c) { return c->visibleButtonImage->image; };
    EXPECT_EQ(icon(first), first->playSprite);

    tap("GenreCell 0/PackInfoCell 0/PreviewButton");
    EXPECT_EQ(selector->currentPlayingPreviewForPack.value_or(""), "neon_trap");
    EXPECT_EQ(icon(first), first->stopSprite);
    EXPECT_EQ(editor().packChoice().currentPackInfo(), nullptr);  // the preview button does not open the pack
    // The stream from the server is heard.
    bool heard = false;
    for (int i = 0; i < 600 && !heard; ++i) {
        app->frames(1);
        heard = Engine::instance().audio().lastSecondRms() > 0.01;
        if (!heard) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(previewRequests, 1);

    tap("GenreCell 0/PackInfoCell 1/PreviewButton");  // switches
    EXPECT_EQ(selector->currentPlayingPreviewForPack.value_or(""), "sunny_pop");
    EXPECT_EQ(icon(first), first->playSprite);
    EXPECT_EQ(icon(second), second->stopSprite);
    for (int i = 0; i < 300 && !selector->previewAS->isPlaying(); ++i) app->frames(1);

    tap("GenreCell 0/PackInfoCell 1/PreviewButton");  // the same pack again: stops
    EXPECT_FALSE(selector->currentPlayingPreviewForPack.has_value());
    EXPECT_EQ(icon(second), second->playSprite);
    EXPECT_FALSE(selector->previewAS->isPlaying());

    // Opening a pack stops a preview too.
    tap("GenreCell 0/PackInfoCell 0/PreviewButton");
    ASSERT_TRUE(selector->currentPlayingPreviewForPack.has_value());
    ASSERT_TRUE(openPack(1));
    EXPECT_FALSE(selector->currentPlayingPreviewForPack.has_value());
    EXPECT_FALSE(selector->previewAS->isPlaying());
}

// Cards' covers, and the coming-soon veil over one, are rounded like their frames: at the
// corners of the cover's square, outside the arcs, the page shows (as in the gap beside the
// card), not the cover.
TEST_F(ScreensTest, CardCornersShowThePageNotTheCover) {
    ASSERT_TRUE(card(2) && card(2)->comingSoonImage->activeSelf());
    app->frames(2);
    auto img = drawnFrame();
    ASSERT_TRUE(img);
    auto near = [](Color a, Color b) {
        return std::fabs(a.r - b.r) < 0.03f && std::fabs(a.g - b.g) < 0.03f && std::fabs(a.b - b.b) < 0.03f;
    };
    for (int j : {1, 2}) {
        const Rect c = card(j)->coverImage->node().worldRect();
        const Color page = pixelAt(*img, RenderSystem::canvasToScreen({c.xMin() - 18, c.center().y}));
        if (j == 1) {  // a bright cover: the corner check below means something
            EXPECT_FALSE(
                near(pixelAt(*img, RenderSystem::canvasToScreen({c.xMin() + 30, c.yMax() - 30})), page));
        }
        const Vec2 topLeft = RenderSystem::canvasToScreen({c.xMin(), c.yMax()}) + Vec2{0.5f, 0.5f};
        const Vec2 bottomLeft = RenderSystem::canvasToScreen({c.xMin(), c.yMin()}) + Vec2{0.5f, -1.5f};
        for (Vec2 p : {topLeft, bottomLeft})
            EXPECT_TRUE(near(pixelAt(*img, p), page)) << "card " << j << " at " << p.x << "," << p.y;
    }
}

TEST_F(ScreensTest, AComingSoonCardShowsItsDateAndDoesNothing) {
    PackInfoWidget* soon = card(2);
    ASSERT_NE(soon, nullptr);
    EXPECT_EQ(soon->packName(), "zz_soon");
    EXPECT_TRUE(soon->comingSoonImage->activeSelf());
    EXPECT_FALSE(soon->previewPackButton->node().activeSelf());
    EXPECT_FALSE(soon->indicatorHit->activeSelf());
    EXPECT_EQ(soon->availableSinceLabel->text, "Next month");
    tap("GenreCell 0/PackInfoCell 2");
    app->frames(10);
    EXPECT_EQ(editor().packChoice().currentPackInfo(), nullptr);
    EXPECT_FALSE(BusyLocker::isBusy());
    EXPECT_TRUE(editor().packChoice().isChoosingPack());
    // The cards beside it still open.
    ASSERT_TRUE(openPack(0));
}

}  // namespace
