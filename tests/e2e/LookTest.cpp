// The look on the real app: every dialog's text inside its card, every button's text readable
// on its fill, every control a finger can hit. Set VZ_LOOK_SHOTS to a folder to keep a PNG of each
// dialog checked.
#include <functional>

#include "ScreensFixture.h"
#include "appcore/UI.h"
#include "export/ExportFailedDialog.h"
#include "export/ExportFlow.h"
#include "packs/DownloadPackDialog.h"
#include "packs/LastPackButton.h"
#include "packs/PackFailedDialog.h"
#include "platform/grid/CellGrid.h"
#include "platform/render/Camera.h"
#include "platform/render/Contrast.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"
#include "scenes/EngagementView.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"

namespace vz::test {

namespace {

using orlenti::Vesmira::comp::TrackList::ExportFlow;

constexpr Rect kScreen{0, 0, 1080, 1920};

bool inside(const Rect& a, const Rect& box, float slack = 1) {
    return a.xMin() >= box.xMin() - slack && a.yMin() >= box.yMin() - slack &&
           a.xMax() <= box.xMax() + slack && a.yMax() <= box.yMax() + slack;
}
std::string str(const Rect& r) {
    return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
           std::to_string(int(r.h));
}

// Every shown text under `root` (what the last frame drew), with its node.
std::vector<std::pair<Node*, UIText*>> shownTexts(Node& root) {
    std::vector<std::pair<Node*, UIText*>> out;
    std::function<void(Node&)> walk = [&](Node& n) {
        if (!n.activeInHierarchy()) return;
        if (auto* t = n.getComponent<UIText>(); t && t->isActiveAndEnabled() && !t->text.empty())
            out.emplace_back(&n, t);
        for (size_t i = 0; i < n.childCount(); ++i) walk(*n.child(i));
    };
    walk(root);
    return out;
}

// A colour drawn over `under`, as the frame shows it.
Color over(Color c, Color under) {
    return {c.r * c.a + under.r * (1 - c.a), c.g * c.a + under.g * (1 - c.a), c.b * c.a + under.b * (1 - c.a),
            1};
}
// What a node's fill looks like: its colour over its ancestors' fills, down to an opaque one.
std::optional<Color> fillOf(const Node& n) {
    std::vector<Color> layers;
    for (const Node* p = &n; p; p = p->parent())
        if (auto* img = p->getComponent<UIImage>();
            img && img->isActiveAndEnabled() && !img->image && img->color.a > 0) {
            layers.push_back(img->color);
            if (img->color.a >= 0.99f) break;
        }
    if (layers.empty()) return std::nullopt;
    Color c = layers.back().withAlpha(1);
    for (size_t i = layers.size() - 1; i-- > 0;) c = over(layers[i], c);
    return c;
}

class LookTest : public ScreensTest {
protected:
    void tapAt(Vec2 p) {
        finger(InputEvent::Type::FingerDown, p);
        app->frames(2);
        finger(InputEvent::Type::FingerUp, p);
        app->frames(1);
    }
    void shot(const std::string& name) {
        const char* dir = std::getenv("VZ_LOOK_SHOTS");
        if (dir && *dir) Engine::instance().savePng((fs::path(dir) / (name + ".png")).string());
    }
    // The dialogs of the scene: popups built as a card over a scrim.
    static std::vector<UIPopup*> dialogs() {
        std::vector<UIPopup*> out;
        Node* popups = Node::findByPath("Popups");
        if (!popups) return out;
        for (size_t i = 0; i < popups->childCount(); ++i) {
            Node* n = popups->child(i);
            if (auto* p = n->getComponent<UIPopup>(); p && n->findChild("Card")) out.push_back(p);
        }
        return out;
    }
    // Each text of the shown dialog lies inside its card and the screen, and no two overlap.
    void expectFits(UIPopup& popup, const std::string& what) {
        Node* card = popup.node().findChild("Card");
        ASSERT_NE(card, nullptr);
        const Rect box = card->worldRect();
        EXPECT_TRUE(inside(box, kScreen)) << what << ": card " << str(box);
        Renderer& r = *Renderer::current();
        const auto texts = shownTexts(*card);
        EXPECT_FALSE(texts.empty()) << what;
        std::vector<std::pair<std::string, Rect>> drawn;
        for (auto [n, t] : texts) {
            const Rect d = t->drawnTextRect(r);
            EXPECT_GT(d.w, 0) << what << ": " << n->name() << " was not drawn";
            EXPECT_TRUE(inside(d, box)) << what << ": " << n->name() << " at " << str(d)
                                        << " leaves the card " << str(box) << " (\"" << t->text << "\")";
            EXPECT_TRUE(inside(d, kScreen)) << what << ": " << n->name() << " leaves the screen";
            for (const auto& [other, o] : drawn)
                EXPECT_FALSE(d.overlaps(o))
                    << what << ": " << n->name() << " " << str(d) << " overlaps " << other << " " << str(o);
            drawn.emplace_back(n->name(), d);
        }
    }
    // Every shown button's text against the fill under it: at least 4.5:1.
    static void expectReadableButtons(const std::string& where) {
        std::function<void(Node&)> walk = [&](Node& n) {
            if (!n.activeInHierarchy()) return;
            if (auto* b = n.getComponent<Button>(); b && b->isActiveAndEnabled() && b->interactable)
                for (auto [t, text] : shownTexts(n)) {
                    if (text->color.a <= 0.01f) continue;
                    const auto fill = fillOf(*t);
                    ASSERT_TRUE(fill) << where << ": " << n.name() << " has no fill";
                    const float ratio = Contrast::ratio(
                        over(text->color.withAlpha(text->color.a * t->worldAlpha()), *fill), *fill);
                    EXPECT_GE(ratio, 4.5f)
                        << where << ": \"" << text->text << "\" on " << n.name() << " is " << ratio << ":1";
                }
            for (size_t i = 0; i < n.childCount(); ++i) walk(*n.child(i));
        };
        for (const auto& root : Scene::roots()) walk(*root);
    }
    // Buttons side by side in a dialog sit as a row centred on its card.
    static void expectButtonRowsCentred(UIPopup& popup, const std::string& what) {
        Node* card = popup.node().findChild("Card");
        ASSERT_NE(card, nullptr);
        std::vector<Rect> buttons;
        std::function<void(Node&)> walk = [&](Node& n) {
            if (!n.activeInHierarchy()) return;
            if (auto* b = n.getComponent<Button>(); b && b->isActiveAndEnabled()) {
                buttons.push_back(n.worldRect());
                return;
            }
            for (size_t i = 0; i < n.childCount(); ++i) walk(*n.child(i));
        };
        walk(*card);
        const float middle = card->worldRect().center().x;
        std::vector<bool> done(buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (done[i]) continue;
            float left = buttons[i].xMin(), right = buttons[i].xMax();
            int inRow = 1;
            for (size_t j = i + 1; j < buttons.size(); ++j)
                if (!done[j] && std::fabs(buttons[j].center().y - buttons[i].center().y) < 2) {
                    done[j] = true;
                    left = std::min(left, buttons[j].xMin());
                    right = std::max(right, buttons[j].xMax());
                    ++inRow;
                }
            if (inRow > 1) {
                EXPECT_NEAR((left + right) / 2, middle, 2)
                    << what << ": the row of " << inRow << " buttons at y " << buttons[i].center().y
                    << " is off the card's centre";
            }
        }
    }
    void showAndCheck(UIPopup& popup, const std::string& what, const std::function<void()>& show) {
        show();
        ASSERT_TRUE(app->until([&] { return popup.isVisible() && !popup.isAnimating(); }, 120)) << what;
        app->frames(2);
        expectFits(popup, what);
        expectButtonRowsCentred(popup, what);
        expectReadableButtons(what);
        shot("dialog-" + what);
        popup.hide(true);
        app->frames(2);
    }
};

// Every dialog of the app, with its longest texts: each text wraps inside its card, on the
// screen, clear of the others (the buttons' labels too); buttons side by side are centred.
TEST_F(LookTest, EveryDialogsTextsLieInsideItsCardAndTheScreen) {
    const auto all = dialogs();
    ASSERT_GE(all.size(), 15u);
    for (UIPopup* p : all) {
        const std::string name = p->name();
        if (name == "LegalTextDialog") {
            for (const char* doc : {"terms", "privacy"})
                showAndCheck(*p, name + "-" + doc, [&] { scenes::EngagementView::showLegal(doc); });
            continue;
        }
        if (auto* d = p->node().getComponent<ExportFailedDialog>()) {
            showAndCheck(*p, name, [&] {
                d->showMessage(std::string(ExportFlow::EXPORT_FAILED_TEXT) + "No space left on device.");
            });
            continue;
        }
        if (auto* d = p->node().getComponent<PackFailedDialog>()) {
            showAndCheck(*p, name, [&] {
                d->show("The sound pack cannot be opened.\nIts loops could not be saved on this device.");
            });
            continue;
        }
        showAndCheck(*p, name, [&] { p->show(true); });
    }
}

// Every button style: the text of each button on the catalogue, the editor (and its pattern
// popup), My tracks and More is readable on its fill (the dialogs' buttons are checked above).
TEST_F(LookTest, EveryButtonsTextIsReadableOnItsFill) {
    expectReadableButtons("catalogue");
    tap("MoreTab");
    app->frames(20);
    expectReadableButtons("more");
    tap("MyTracksTab");
    app->frames(20);
    expectReadableButtons("my tracks");
    tap("PackSelectorTab");
    app->frames(20);
    ASSERT_TRUE(openEditor(0));
    expectReadableButtons("editor");
    dragToCell("PatternsTV/Cell 0", 1, 9);
    ASSERT_NE(tileAt(1, 10), nullptr);
    tapAt(cell(1, 10));
    ASSERT_TRUE(app->until([] { return PopupManager::get("PatternPopup")->isVisible(); }, 60));
    app->frames(20);
    expectReadableButtons("pattern popup");
}

// A finger put anywhere within 70 units (a finger's half-width, 23 dp) of a control's centre
// presses it: the palette's chips (a one-bar chip too), the pattern popup's buttons and the
// buttons of My tracks' rows.
TEST_F(LookTest, ChipsPopupButtonsAndListRowsTakeTouchesOverAFingersSize) {
    auto hits = [](Node& control, Vec2 canvas) {
        for (Node* n = RenderSystem::raycastUI(RenderSystem::canvasToScreen(canvas)); n; n = n->parent())
            if (n == &control) return true;
        return false;
    };
    int checked = 0;
    auto expectFingerSized = [&](Node& control, const std::string& what) {
        ++checked;
        const Vec2 c = control.worldRect().center();
        for (Vec2 d : {Vec2{70, 0}, Vec2{-70, 0}, Vec2{0, 70}, Vec2{0, -70}})
            EXPECT_TRUE(hits(control, c + d))
                << what << ": a touch " << d.x << "," << d.y << " from its centre (" << control.worldRect().w
                << " x " << control.worldRect().h << ") misses";
    };
    ASSERT_TRUE(openEditor(0));
    // Every chip of every group, those wholly in view (the strip scrolls).
    bool oneBar = false;
    const int groups = static_cast<int>(editor().packChoice().currentPack()->groups.size());
    for (int g = 0; g < groups; ++g) {
        if (g > 0) {
            const Vec2 p = at("GroupsTV/Cell " + std::to_string(g));
            if (!kScreen.contains(RenderSystem::screenToCanvas(p))) break;  // the rest is out of view
            finger(InputEvent::Type::FingerDown, p);
            app->frames(2);
            finger(InputEvent::Type::FingerUp, p);
            app->frames(10);
        }
        TableView* list = PatternsTVController::I->tableView;
        const Rect view = list->node().worldRect();
        for (TableViewCell* c : list->visibleCells()) {
            const Rect r = c->node().worldRect();
            if (r.xMin() < view.xMin() || r.xMax() > view.xMax()) continue;
            auto* cell = dynamic_cast<PatternTVCell*>(c);
            ASSERT_NE(cell, nullptr);
            oneBar = oneBar || cell->mainImage->node().worldRect().w < 100;
            expectFingerSized(c->node(), "group " + std::to_string(g) + " chip " + c->node().name());
        }
    }
    EXPECT_TRUE(oneBar) << "no one-bar chip was in view";

    dragToCell("PatternsTV/Cell 0", 2, 9);
    ASSERT_NE(tileAt(2, 10), nullptr);
    tapAt(cell(2, 10));
    ASSERT_TRUE(app->until([] { return PopupManager::get("PatternPopup")->isVisible(); }, 60));
    app->frames(20);
    for (const char* b : {"PlayButton", "DuplicateButton", "RemoveButton"})
        expectFingerSized(*Node::findByPath(std::string("PatternPopup/") + b), b);
    PopupManager::hidePopup("PatternPopup", true);
    app->frames(2);

    ASSERT_EQ(
        DBSingleton::db().execute("INSERT INTO Exportition(ID, compositionID, packName, displayName, "
                                  "fileName, clipLength) VALUES(7, 1, 'neon_trap', 'A', 'Vesmira A.mp3', 2)",
                                  {}),
        1);
    ASSERT_TRUE(backToCatalogue());
    tap("MyTracksTab");
    app->frames(30);
    for (const char* b : {"PlayButton", "MoreButton"}) {
        Node* n = Node::findByPath(std::string("MyTrack 7/") + b);
        ASSERT_NE(n, nullptr) << b;
        expectFingerSized(*n, std::string("My tracks row ") + b);
    }
    EXPECT_GT(checked, 8);
}

// In the palette, the groups of a pack are told apart by colour: no two of a pack share one.
TEST_F(LookTest, TheGroupsOfEachPackHaveColoursOfTheirOwn) {
    for (int card : {0, 1}) {
        ASSERT_TRUE(openEditor(card));
        const auto& groups = editor().packChoice().currentPack()->groups;
        ASSERT_GE(groups.size(), 5u);
        for (size_t i = 0; i < groups.size(); ++i)
            for (size_t j = 0; j < i; ++j) {
                const Color a = groups[i]->color, b = groups[j]->color;
                EXPECT_GT(std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}), 0.05f)
                    << editor().packChoice().currentPackInfo()->packName << ": " << groups[i]->groupName
                    << " and " << groups[j]->groupName;
            }
        ASSERT_TRUE(backToCatalogue());
    }
}

// A coming-soon card says when the pack comes in whole ("Coming with update 0.2", not cut).
TEST_F(LookTest, AComingSoonCardSaysWhenInWhole) {
    so::PackInfo* soon = pack("zz_soon");
    ASSERT_NE(soon, nullptr);
    soon->availableSince = "Coming with update 0.2";
    ASSERT_NE(card(2), nullptr);
    card(2)->setPackInfo(soon);
    app->frames(2);
    auto* l = dynamic_cast<Label*>(card(2)->availableSinceLabel);
    ASSERT_NE(l, nullptr);
    std::string shown = l->laidOutText();
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_EQ(shown, "Coming with update 0.2");
    EXPECT_GE(l->laidOutSizePx() /
                  RenderSystem::canvasScaleFor(RenderSystem::screenWidth(), RenderSystem::screenHeight()),
              scenes::Theme::minTextSize - 0.5f);
}

// After a download cancelled, the header offers to continue with the pack last opened, not with
// the one that never opened.
TEST_F(LookTest, ACancelledDownloadIsNotOfferedToContinueWith) {
    auto* last = editor().packChoice().lastPackButton;
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->lastPack, nullptr);
    const std::string opened = last->lastPack->packName;  // the tutorial's, opened at the first start
    EXPECT_EQ(last->captionLabel->text, LastPackButton::CONTINUE_CAPTION);
    hold("/loops/");
    auto* dialog = vz::UI::getDialog<DownloadPackDialog>();
    ASSERT_NE(dialog, nullptr);
    const int other = card(0)->packName() == opened ? 1 : 0;
    tap("GenreCell 0/PackInfoCell " + std::to_string(other));
    ASSERT_TRUE(app->until([&] { return dialog->isShown(); }, 3000));
    app->frames(20);
    tap("DownloadPackDialog/CancelButton");
    hold("");
    ASSERT_TRUE(app->until(
        [] {
            return editor().packChoice().isChoosingPack() && !BusyLocker::isBusy() &&
                   !editor().packChoice().packSelectorViewIsBusy();
        },
        600));
    app->frames(10);
    EXPECT_EQ(last->lastPack->packName, opened);
    EXPECT_EQ(last->packNameLabel->text, pack(opened)->title);
    EXPECT_EQ(Prefs::getString("LAST_PACK"), opened);
}

// Gestures on the palette: a chip held lifts (larger, over its shadow) the moment the hold is
// taken, before the finger moves, and settles when it lifts; a quick drag up from a chip, which
// the hold never took, says how to drag, a few times in all; a previewed chip's level bars stay
// clear of its number and mark.
TEST_F(LookTest, AHeldChipLiftsAQuickDragIsToldHowAndLevelBarsClearTheLabel) {
    ASSERT_TRUE(openEditor(0));
    auto* chip = dynamic_cast<PatternTVCell*>(PatternsTVController::I->tableView->visibleCellForRow(0));
    ASSERT_NE(chip, nullptr);
    const Vec2 p = at("PatternsTV/Cell 0");
    finger(InputEvent::Type::FingerDown, p);
    EXPECT_TRUE(app->until([&] { return chip->isLifted(); }, 60)) << "no sign of the hold";
    EXPECT_GT(chip->node().scale.x, 1.05f);
    ASSERT_NE(chip->shadow, nullptr);
    EXPECT_TRUE(chip->shadow->activeInHierarchy());
    finger(InputEvent::Type::FingerUp, p);
    app->frames(3);
    EXPECT_FALSE(chip->isLifted());
    EXPECT_EQ(chip->node().scale.x, 1.f);
    EXPECT_FALSE(chip->shadow->activeSelf());
    EXPECT_EQ(tilesOnGrid(), 0);

    auto quickDrag = [&] {
        finger(InputEvent::Type::FingerDown, p);
        app->frames(1);
        for (int k = 1; k <= 6; ++k) {
            finger(InputEvent::Type::FingerMove, p - Vec2{0, 40.f * k});
            app->frames(1);
        }
        const std::string hint = Toast::shown();
        finger(InputEvent::Type::FingerUp, p - Vec2{0, 240});
        app->frames(4 * 60);  // the hint goes by itself
        return hint;
    };
    for (int i = 0; i < PatternTVCell::DRAG_HINT_TIMES; ++i)
        EXPECT_EQ(quickDrag(), "Hold a loop to drag it") << i;
    EXPECT_EQ(quickDrag(), "");  // enough said
    EXPECT_EQ(tilesOnGrid(), 0);

    tap("PatternsTV/Cell 0");
    app->frames(30);
    ASSERT_TRUE(chip->indicator1->activeSelf());
    Renderer& r = *Renderer::current();
    for (int f = 0; f < 60; f += 6) {
        for (Node* bar : {chip->indicator1, chip->indicator2, chip->indicator3})
            for (UIText* t : {chip->numberText, chip->markText}) {
                const Rect b = bar->worldRect(), l = t->drawnTextRect(r);
                EXPECT_FALSE(b.overlaps(l))
                    << bar->name() << " " << str(b) << " covers \"" << t->text << "\" " << str(l);
            }
        app->frames(6);
    }
}

// After "Copy" the copy goes where a plain drag takes it, no hold first (the user asked for it):
// quick as a flick, the view neither pans nor swipes, and the copy is placed and stored in the
// cell under it where the finger lifts. A tap on a copy still opens its popup.
TEST_F(LookTest, ACopyFollowsAPlainDragAndIsStoredWhereTheFingerLifts) {
    using Tile = orlenti::Vesmira::comp::TrackList::AudioPatternTilePresenter05f;
    ASSERT_TRUE(openEditor(0));
    TrackList& grid = *TrackList::I;
    dragToCell("PatternsTV/Cell 0", 2, 9);
    ASSERT_NE(tileAt(2, 10), nullptr);
    auto copyOf = [&](Vec2 at) -> Tile* {
        tapAt(at);
        EXPECT_TRUE(app->until([] { return PopupManager::get("PatternPopup")->isVisible(); }, 60));
        app->frames(20);
        tap("PatternPopup/DuplicateButton");
        app->frames(20);
        for (Tile* t : grid.allPresenters())
            if (t->isLooseCopy()) return t;
        return nullptr;
    };
    Tile* copy = copyOf(cell(2, 10));
    ASSERT_NE(copy, nullptr);
    const Camera& cam = grid.scene.mainCamera;
    const Vec3 camAt = cam.node().worldPosition();
    const Vec2 grip{0.5f, 0.2f};  // where on the copy the finger touches, from its origin
    const Vec3 pc = copy->node().worldPosition();
    const Vec2 from = cam.worldToScreen(pc.xy() + grip);
    const Vec2 to = cam.worldToScreen(grid.dashGrid->getCellCenterWorld({6, 7, 0}).xy() + grip);
    finger(InputEvent::Type::FingerDown, from);
    app->frames(1);
    for (int k = 1; k <= 8; ++k) {
        finger(InputEvent::Type::FingerMove, from + (to - from) * (k / 8.f));
        app->frames(1);
        if (k == 4) shot("copy-plain-drag");
    }
    EXPECT_TRUE(copy->dragFinger) << "the copy did not follow the finger";
    EXPECT_LT(
        (copy->node().worldPosition().xy() - (grid.dashGrid->getCellCenterWorld({6, 7, 0}).xy())).length(),
        0.05f);
    finger(InputEvent::Type::FingerUp, to);
    app->frames(30);
    EXPECT_EQ(tileAt(6, 7), copy);
    EXPECT_TRUE(copy->wasAlreadySuccesfullyDropped());
    EXPECT_LT((cam.node().worldPosition() - camAt).xy().length(), 0.001f) << "the view moved";
    EXPECT_EQ(storedCells(), 2);
    auto rows = DBSingleton::db().queryRows(
        "SELECT COUNT(*) FROM Cell c JOIN Track t ON c.trackID = t.ID WHERE c.colNumber = 6 AND t.rowNumber "
        "= 7");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].asInt(), 1);

    Tile* second = copyOf(cell(6, 7));
    ASSERT_NE(second, nullptr);
    tapAt(cam.worldToScreen(second->node().worldPosition().xy() + grip));
    EXPECT_TRUE(app->until([] { return PopupManager::get("PatternPopup")->isVisible(); }, 60));
    EXPECT_TRUE(second->isLooseCopy());
    EXPECT_EQ(storedCells(), 2);
}

// The legal texts start right under their heading, not half a card below it.
TEST_F(LookTest, ALegalTextStartsUnderItsHeading) {
    UIPopup* p = PopupManager::get("LegalTextDialog");
    ASSERT_NE(p, nullptr);
    Renderer& r = *Renderer::current();
    for (const char* doc : {"terms", "privacy"}) {
        scenes::EngagementView::showLegal(doc);
        ASSERT_TRUE(app->until([&] { return !p->isAnimating(); }, 120));
        app->frames(2);
        auto* heading = p->node().find("Card/Heading")->getComponent<UIText>();
        auto* body = p->node().find("Card/Body")->getComponent<UIText>();
        const Rect h = heading->drawnTextRect(r), b = body->drawnTextRect(r);
        ASSERT_GT(b.h, 0) << doc;
        EXPECT_LE(h.yMin() - b.yMax(), 60)
            << doc << ": the text begins " << h.yMin() - b.yMax() << " units under the heading";
        EXPECT_GE(h.yMin(), b.yMax()) << doc;
        p->hide(true);
        app->frames(2);
    }
}

}  // namespace

}  // namespace vz::test
