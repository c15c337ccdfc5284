// The catalogue's parts on their own: cards, the last-pack button, the genre rows, the cover
// strips and the pulsing accent.
#include <gtest/gtest.h>

#include <cmath>

#include "appcore/AppSignals.h"
#include "packs/Accent.h"
#include "packs/CoversMover.h"
#include "packs/GenreCellView.h"
#include "packs/LastPackButton.h"
#include "packs/PackBox.h"
#include "packs/PackGenresController.h"
#include "packs/PackInfoCellView.h"
#include "packs/PackInfoWidget.h"
#include "packs/PackSelector.h"
#include "persistence/Composition.h"
#include "persistence/DBSingleton.h"
#include "platform/core/Paths.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/UIText.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UiFixture.h"
#include "support/TempDir.h"

using namespace vz;
using namespace vz::platform;
using orlenti::Vesmira::comp::PackInfoWidget;

namespace {

class CatalogueWidgetsTest : public test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        dir = std::make_unique<test::TempDir>("catalogue");
        Prefs::open((dir->path / "prefs.json").string());
        selected.clear();
        selectListener =
            Signals::get<SelectPack>().connect([this](so::PackInfo* p) { selected.push_back(p); });
    }
    void TearDown() override { UiFixture::TearDown(); }
    so::PackInfo& add(const std::string& name, const std::string& genre, bool isNew = false) {
        auto p = std::make_unique<so::PackInfo>();
        p->packName = name;
        p->title = "Title " + name;
        p->genre = genre;
        p->isNew = isNew;
        packBox.packInfos.push_back(std::move(p));
        return *packBox.packInfos.back();
    }
    // A card with every part, as the scene builds it.
    PackInfoWidget* card(Node* parent) {
        Node* c = box(parent, "Card", {0, 0, 300, 400});
        auto* w = c->addComponent<PackInfoWidget>();
        w->button = c->addComponent<Button>();
        Node* preview = box(c, "Preview", {200, 300, 80, 80});
        w->previewPackButton = preview->addComponent<Button>();
        w->visibleButtonImage = preview->getComponent<UIImage>();
        w->playSprite = Image::solid(1, 1, 0x00FF00FF);
        w->stopSprite = Image::solid(1, 1, 0xFF0000FF);
        w->titleLabel = Node::createUI("Title", c)->addComponent<UIText>();
        w->coverImage = box(c, "Cover", {0, 100, 300, 300})->getComponent<UIImage>();
        w->indicatorHit = Node::createUI("Hit", c);
        w->comingSoonImage = Node::createUI("Soon", c);
        w->availableSinceLabel = Node::createUI("Since", w->comingSoonImage)->addComponent<UIText>();
        return w;
    }
    so::PackInfo* firstSelected() const { return selected.empty() ? nullptr : selected.front(); }

    std::unique_ptr<test::TempDir> dir;
    so::PackBox packBox;
    std::vector<so::PackInfo*> selected;
    vz::platform::Connection selectListener;
};

TEST_F(CatalogueWidgetsTest, ACardShowsItsPackAndFollowsTheSelector) {
    so::PackInfo& hit = add("hit", "Pop");
    hit.isHit = true;
    so::PackInfo& soon = add("soon", "Pop");
    // A pack that needs an update while none is known counts as not available: its card shows the
    // coming-soon image with the date text, hides the preview button, and its tap sends nothing.
    soon.availableViaUpdate = true;  // no content update known
    soon.availableSince = "In June";

    PackInfoWidget* a = card(canvas);
    a->setPackInfo(&hit);
    EXPECT_EQ(a->titleLabel->text, "Title hit");
    EXPECT_TRUE(a->indicatorHit->activeSelf());
    EXPECT_TRUE(a->previewPackButton->node().activeSelf());
    EXPECT_FALSE(a->comingSoonImage->activeSelf());

    PackInfoWidget* b = card(canvas);
    b->setPackInfo(&soon);
    EXPECT_TRUE(b->comingSoonImage->activeSelf());
    EXPECT_EQ(b->availableSinceLabel->text, "In June");
    EXPECT_FALSE(b->previewPackButton->node().activeSelf());
    EXPECT_FALSE(b->indicatorHit->activeSelf());
    frames();

    // The card's tap asks for an available pack only.
    a->startLoadingPack();
    // Both cards are tapped, but just the first one's pack may appear in the list; a request from
    // this card would add a second entry.
    b->startLoadingPack();
    EXPECT_EQ(selected, (std::vector<so::PackInfo*>{&hit}));

    // The preview icon follows the selector's playing pack on every refresh.
    Node* sNode = Node::createUI("Selector", canvas);
    auto* selector = sNode->addComponent<wdgt::PackSelector>();
    a->packSelector = selector;
    // The playing pack is marked by name, so it has to equal the packName of the card's pack.
    // Refreshing brings the stop icon, and the stop signal below brings back the play icon with no
    // further refresh from the test.
    selector->currentPlayingPreviewForPack = "hit";
    selector->refresh();
    EXPECT_EQ(a->visibleButtonImage->image, a->stopSprite);
    Signals::get<StopAllPreviewPlaying>().dispatch();
    EXPECT_EQ(a->visibleButtonImage->image, a->playSprite);

    // A pick makes every card inert until the selector turns them on again.
    Signals::get<OnPackSelect>().dispatch();
    EXPECT_FALSE(a->button->interactable);
    EXPECT_FALSE(selector->interactive());
    selector->turnInteractiveOn();
    EXPECT_TRUE(a->button->interactable);
    // A card that was inactive meanwhile takes the selector's state when it wakes.
    a->node().setActive(false);
    Signals::get<OnPackSelect>().dispatch();
    a->node().setActive(true);
    EXPECT_FALSE(a->button->interactable);
}

TEST_F(CatalogueWidgetsTest, OpenFirstPackAsksForTheFirstCardWithATutorialShownOrNot) {
    so::PackInfo& plain = add("plain", "Pop");
    so::PackInfo& tut = add("tut", "Pop");
    tut.hasTutorial = true;
    so::PackInfo& tut2 = add("tut2", "Pop");
    tut2.hasTutorial = true;
    PackInfoWidget* hidden = card(canvas);
    hidden->setPackInfo(&tut);
    hidden->node().setActive(false);  // parked by its row: still a card
    card(canvas)->setPackInfo(&plain);
    card(canvas)->setPackInfo(&tut2);
    Node* sNode = Node::createUI("Selector", canvas);
    auto* selector = sNode->addComponent<wdgt::PackSelector>();
    // The cards were made in the order tut (hidden), plain, tut2. Getting tut shows that inactive
    // cards are searched too, that plain is passed over, and that a single request is sent
    // although two cards qualify.
    selector->openFirstPack();
    EXPECT_EQ(selected, (std::vector<so::PackInfo*>{&tut}));
    EXPECT_FALSE(plain.hasTutorial);
}

TEST_F(CatalogueWidgetsTest, TheLastPackButtonShowsTheStoredPackOrTheFirstOne) {
    add("first", "Pop");
    add("second", "Rock");
    struct Case {
        const char* stored;  // null: no preference yet
        const char* shown;
    } cases[] = {{nullptr, "first"}, {"second", "second"}, {"gone", "first"}};
    for (const Case& c : cases) {
        // The round before has stored the name it showed. Without clearing it, the case with no
        // preference would depend on what ran earlier.
        Prefs::deleteAll();
        if (c.stored) Prefs::setString(LastPackButton::LAST_PACK_KEY, c.stored);
        Node* n = box(canvas, "LastPackButton", {0, 0, 400, 100});
        n->setActive(false);  // wired before it wakes, as the scene does
        auto* lp = n->addComponent<LastPackButton>();
        lp->myButton = n->addComponent<Button>();
        lp->packNameLabel = Node::createUI("Name", n)->addComponent<UIText>();
        lp->packBox = &packBox;
        n->setActive(true);
        frames();
        // Stops the test here when no pack was found, since the lines below read through the
        // pointer.
        ASSERT_NE(lp->lastPack, nullptr) << (c.stored ? c.stored : "none");
        EXPECT_EQ(lp->lastPack->packName, c.shown);
        EXPECT_EQ(lp->packNameLabel->text, std::string("Title ") + c.shown);
        // For the stored name "gone", which matches no pack, the button falls back to the first
        // one and overwrites the stale name with "first".
        EXPECT_EQ(Prefs::getString(LastPackButton::LAST_PACK_KEY), c.shown);  // stored at once
        selected.clear();
        lp->myButton->click();
        // The click must send the very pack object the button holds, not just one of the same
        // name.
        EXPECT_EQ(firstSelected(), lp->lastPack);
        n->destroy();
        frames();
    }
    // Stored again when the editor makes another pack current.
    Node* n = box(canvas, "LastPackButton", {0, 0, 400, 100});
    auto* lp = n->addComponent<LastPackButton>();
    lp->packBox = &packBox;
    frames();
    // No label and no button are wired to this one, so setPack must do its storing without them.
    lp->setPack(packBox.packInfos[1].get());
    EXPECT_EQ(Prefs::getString(LastPackButton::LAST_PACK_KEY), "second");
}

// A first start has opened nothing: the button offers the first pack to start with. Once a pack
// was opened (its composition is stored), this run and the next ones say continue.
TEST_F(CatalogueWidgetsTest, TheLastPackButtonSaysStartUntilAPackWasOpenedOnce) {
    add("first", "Pop");
    add("second", "Rock");
    // The data folder is set before the DBSingleton is made, so that its database belongs to this
    // test and starts without compositions.
    Paths::setDataDir(dir->str());
    auto* dbs = Node::create("DBSingleton")->addComponent<DBSingleton>();
    auto makeButton = [&] {
        Node* n = box(canvas, "LastPackButton", {0, 0, 400, 100});
        // Kept inactive until the label and the pack box are set, so that the component finds both
        // when it wakes. The helper runs no frames; the caller does, and so decides what is
        // checked before the database is ready.
        n->setActive(false);
        auto* lp = n->addComponent<LastPackButton>();
        lp->captionLabel = Node::createUI("Caption", n)->addComponent<UIText>();
        lp->packBox = &packBox;
        n->setActive(true);
        return lp;
    };
    LastPackButton* lp = makeButton();
    frames();
    EXPECT_EQ(lp->captionLabel->text, LastPackButton::START_CAPTION);  // before the database is up
    // Waits a limited number of rounds for the database, so a start that never completes fails at
    // the next check and does not hang the test.
    for (int i = 0; i < 60 && !dbs->initialized; ++i) frames();
    ASSERT_TRUE(dbs->initialized);
    frames();
    EXPECT_EQ(lp->captionLabel->text, LastPackButton::START_CAPTION);
    EXPECT_EQ(Prefs::getString(LastPackButton::LAST_PACK_KEY), "first");  // remembered as before

    // Choosing and opening are separate steps: setPack changes the remembered name but leaves the
    // caption, and packOpened changes the caption.
    lp->setPack(packBox.packInfos[1].get());  // chosen: remembered, not opened yet
    EXPECT_EQ(Prefs::getString(LastPackButton::LAST_PACK_KEY), "second");
    EXPECT_EQ(lp->captionLabel->text, LastPackButton::START_CAPTION);
    lp->packOpened();
    EXPECT_EQ(lp->captionLabel->text, LastPackButton::CONTINUE_CAPTION);

    // The next run: the opened pack's composition is in the database.
    ASSERT_EQ(DBSingleton::db().execute(orm::Composition::INSERT_OR_IGNORE_SQL,
                                        {std::string("current"), std::string("second")}),
              1);
    // A new button beside the stored composition stands for the next run. The preference still
    // holds "second" from setPack, so the pack it offers is the one that was opened.
    lp->node().destroy();
    lp = makeButton();
    frames(2);
    EXPECT_EQ(lp->captionLabel->text, LastPackButton::CONTINUE_CAPTION);
    EXPECT_EQ(lp->lastPack->packName, "second");
}

// Four packs in three genres give four rows, because r1 is new and appears both under New and
// under Rock. The packs are added out of order on purpose of the check: Ambient must come before
// Rock although Rock was added first, and Other comes last although r2 was added after it. Within
// a row the packs keep the order of the box, r1 before r2.
TEST_F(CatalogueWidgetsTest, GenreRowsNameTheirCellsAndShowTheirPacksInOrder) {
    add("r1", "Rock", true);
    add("a1", "Ambient");
    add("o1", "Other");
    add("r2", "Rock");
    Node* list = box(canvas, "Genres", {0, 0, 1080, 1900});
    auto* table = list->addComponent<TableView>();
    auto* genres = list->addComponent<PackGenresController>();
    genres->genresScroller = table;
    genres->packBox = &packBox;
    genres->genreCellHeight = 400;
    // Builds one row: a genre label and a horizontal list that makes its own cards through the
    // nested template. The cell has to be returned with its label, list, card width and card
    // template set, as the controller fills it from the pack box.
    genres->rowTemplate = [this](Node* parent) {
        Node* r = Node::createUI("Row", parent);
        auto* cell = r->addComponent<GenreCellView>();
        cell->genreLabel = Node::createUI("Genre", r)->addComponent<UIText>();
        Node* strip = Node::createUI("Cards", r);
        strip->rect = RectTransform::stretch(0, 0, 0, 80);
        cell->detailScroller = strip->addComponent<TableView>();
        cell->detailScroller->setOrientation(TableView::Orientation::Horizontal);
        // The cards are 300 wide, so a cell of 320 leaves 20 between neighbours.
        cell->packInfoCellWidth = 320;
        cell->cardCellTemplate = [this](Node* p) {
            Node* c = Node::createUI("PackInfoCell", p);
            auto* v = c->addComponent<PackInfoCellView>();
            v->packInfoWidget = card(c);
            return v;
        };
        return cell;
    };
    frames(2);  // the controller's start registers its rows
    EXPECT_FALSE(genres->dataIsLoaded);
    genres->loadData();
    ASSERT_TRUE(genres->dataIsLoaded);
    frames();  // the rows' own lists lay out at their final width
    EXPECT_EQ(table->rowCount(), 4);
    const char* names[] = {"New", "Ambient", "Rock", "Other"};
    for (int i = 0; i < 4; ++i) {
        // Rows are found by the names they are given, counted from 0 from the top. The cards are
        // numbered from 0 again within each row, which is why the paths below need both parts.
        Node* row = Node::findByPath("GenreCell " + std::to_string(i));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->getComponent<GenreCellView>()->genreLabel->text, names[i]);
    }
    auto packOf = [](const std::string& path) {
        Node* n = Node::findByPath(path);
        // A missing cell becomes "(none)", so the comparison fails with a readable text and no
        // null pointer is followed.
        return n ? n->getComponentInChildren<PackInfoWidget>()->packName() : std::string("(none)");
    };
    EXPECT_EQ(packOf("GenreCell 0/PackInfoCell 0"), "r1");
    EXPECT_EQ(packOf("GenreCell 1/PackInfoCell 0"), "a1");
    EXPECT_EQ(packOf("GenreCell 2/PackInfoCell 0"), "r1");
    EXPECT_EQ(packOf("GenreCell 2/PackInfoCell 1"), "r2");
    EXPECT_EQ(packOf("GenreCell 3/PackInfoCell 0"), "o1");
    // Ambient has a single pack, so its row must not have a second card.
    EXPECT_EQ(Node::findByPath("GenreCell 1/PackInfoCell 1"), nullptr);
    genres->loadData();  // once per run
    EXPECT_EQ(table->rowCount(), 4);
}

TEST_F(CatalogueWidgetsTest, CoverStripsDriftThroughTheirCycleAndStartOver) {
    Node* band = box(canvas, "Band", {0, 1500, 1080, 400});
    Node* s1 = Node::createUI("Packs1", band);
    Node* s2 = Node::createUI("Packs2", band);
    for (Node* s : {s1, s2}) s->rect = RectTransform::at({0, 0.5f}, {540, 0}, {2000, 100});
    // Different widths give the two strips different end points, so a mix-up between them would
    // show.
    s2->rect.sizeDelta.x = 1600;
    auto* mover = band->addComponent<CoversMover>();
    mover->packs1 = s1;
    mover->packs2 = s2;
    frames(3);
    ASSERT_TRUE(mover->animation().isActive());
    const float W = Scene::canvasSize().x;
    // A cycle has legs of 30, 51 and 30 seconds. The strips go from the middle to a quarter of
    // their own width from opposite sides (2000 / 4 = 500 and 1600 / 4 = 400), swap sides, and
    // return to the middle. The last step is 15 seconds into the next cycle, halfway through its
    // first leg: with W = 1080 the first strip is at (500 + 540) / 2 = 520 and the second at (680
    // + 540) / 2 = 610.
    struct Step {
        float seconds;
        float x1, x2;
    } steps[] = {{30, 500, W - 400},
                 {51, W - 500, 400},
                 {30, W / 2, W / 2},
                 {15, (500 + W / 2) / 2, (W - 400 + W / 2) / 2}};
    for (const Step& s : steps) {
        // Time is advanced by whole legs at once, so the 126 seconds of the table pass without
        // waiting. Each step continues from the one before, so their order matters.
        Tweens::update(s.seconds, s.seconds);
        // The positions are rounded to whole units, so they may differ from the exact value by up
        // to a unit.
        EXPECT_NEAR(s1->rect.anchoredPosition.x, s.x1, 1.01f) << s.seconds;
        EXPECT_NEAR(s2->rect.anchoredPosition.x, s.x2, 1.01f) << s.seconds;
        EXPECT_EQ(s1->rect.anchoredPosition.x, std::round(s1->rect.anchoredPosition.x));  // whole units
    }
}

TEST_F(CatalogueWidgetsTest, TheAccentBreathesUntilItIsHidden) {
    Node* n = box(canvas, "Accent", {0, 0, 100, 100});
    n->setActive(false);
    // The component sits on a node of its own, so hiding the image's node does not make the
    // component itself inactive.
    Node* host = Node::createUI("Host", canvas);
    auto* accent = host->addComponent<wdgt::Accent>();
    accent->accentImage = n->getComponent<UIImage>();
    accent->show();
    EXPECT_TRUE(n->activeSelf());
    auto alpha = [&] { return accent->accentImage->color.a; };
    // The image is switched on fully transparent, so nothing flashes up during the delay.
    EXPECT_EQ(alpha(), 0);
    Tweens::update(0.3f + 0.9f, 0);  // the delay, then the rise
    EXPECT_NEAR(alpha(), 0.3f, 0.01f);
    Tweens::update(0.7f, 0);
    EXPECT_NEAR(alpha(), 0, 0.01f);
    // One cycle is a rise of 0.9 and a fall of 0.7, together 1.6 seconds. After two full ones 0.45
    // seconds remain, half of the next rise, so the alpha must lie between 0 and its peak of 0.3.
    // The bounds are wide because the exact value depends on the easing.
    Tweens::update(1.6f * 2 + 0.45f, 0);  // two more cycles and half a rise
    EXPECT_GT(alpha(), 0.05f);
    EXPECT_LT(alpha(), 0.3f);
    accent->hide();
    EXPECT_FALSE(n->activeSelf());
    // The pulse repeats without end by itself, so hiding has to stop the sequence as well as
    // switch off the node; otherwise it would go on changing an image nobody sees.
    EXPECT_FALSE(accent->_sequence.isActive());
}

}  // namespace
