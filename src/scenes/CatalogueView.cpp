#include "scenes/CatalogueView.h"

#include <algorithm>

#include "packs/CoversMover.h"
#include "packs/GenreCellView.h"
#include "packs/LastPackButton.h"
#include "packs/PackBox.h"
#include "packs/PackGenresController.h"
#include "packs/PackInfoCellView.h"
#include "packs/PackInfoWidget.h"
#include "packs/PackSelector.h"
#include "platform/audio/AudioEngine.h"
#include "platform/render/UIClip.h"
#include "platform/render/UIImage.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"
#include "platform/services/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UIPopup.h"
#include "scenes/Art.h"
#include "scenes/Icons.h"
#include "scenes/Layout.h"
#include "scenes/Theme.h"
#include "scenes/Widgets.h"

namespace vz::scenes {

using namespace platform;
using orlenti::Vesmira::comp::PackInfoWidget;

namespace {
constexpr float kFooterHeight = 190;
constexpr float kHeaderHeight = 330;
constexpr float kLastPackHeight = 170;
constexpr float kRowHeight = 640;
constexpr float kCardWidth = 360;
constexpr float kCardGap = 36;
constexpr float kSideMargin = 60;

// The default white tint leaves the picture's own colours as they are. A null image is passed
// where the picture is set later or a plain colour is wanted.
Node* image(Node* parent, const std::string& name, RectTransform r, ImagePtr img, Color c = {1, 1, 1, 1}) {
    return Widgets::image(parent, name, r, std::move(img), c);
}

Label* label(Node* parent, const std::string& name, RectTransform r, const std::string& text,
             const TextStyle& style) {
    return Widgets::text(parent, name, r, text, style);
}

// The popup component sits on the page's own node, so a caller that needs a parent for the page's
// content gets it with node().
UIPopup* page(Node* parent, const std::string& name) {
    Node* n = Widgets::panel(parent, name, Theme::background);
    n->rect = RectTransform::stretch();
    auto* p = n->addComponent<UIPopup>("Views", name);
    p->animation = UIPopup::Animation::Fade;
    p->animationSeconds = 0.25f;
    return p;
}

// Two rows of covers drifting behind the catalogue's title.
void coverStrips(Node* page, so::PackBox* box) {
    Node* band = Node::createUI("CoverStrips", page);
    band->rect = Layout::topBand(0, kHeaderHeight);
    band->addComponent<UIClip>();
    band->alpha = 0.28f;
    std::vector<ImagePtr> covers;
    // A null box and packs without a cover are both tolerated; with no covers at all the two
    // strips still exist, but empty.
    if (box)
        for (auto& p : box->packInfos)
            if (p->coverSprite) covers.push_back(p->coverSprite);
    const float size = 140, step = 160;
    Node* strips[2];
    // The second strip starts three covers further on, so with five packs cover 3 stands below
    // cover 0. With one or three packs both rows show the same order.
    for (int s = 0; s < 2; ++s) {
        // Covers repeat when there are fewer than 12, which makes a strip at least 12 * 160 = 1920
        // wide, more than the 1080 of the three footer tabs. The zero for an empty list keeps the
        // modulo below from dividing by zero.
        const int n = covers.empty() ? 0 : std::max<int>(12, static_cast<int>(covers.size()));
        Node* strip = Node::createUI(s == 0 ? "Packs1" : "Packs2", band);
        // With the pivot at its top centre and x at 540, a strip of 1920 reaches from -420 to
        // 1500. The tops lie 24 and 184 down, so the second row ends at 324, inside the band's
        // 330.
        strip->rect = RectTransform::at({0, 1}, {540, -(24 + s * step)}, {n * step, size});
        strip->rect.pivot = {0.5f, 1};
        for (int i = 0; i < n; ++i)
            image(strip, "Cover", Layout::topLeft(i * step, 0, size, size),
                  covers[(i + s * 3) % covers.size()]);
        strips[s] = strip;
    }
    auto* mover = band->addComponent<CoversMover>();
    mover->packs1 = strips[0];
    mover->packs2 = strips[1];
    // The strips fade into the page towards the title.
    image(page, "StripsFade", Layout::topBand(0, kHeaderHeight),
          Art::gradient(4, 64, 0x11121A55, 0x11121AFF));
}

// Uses the same band as the cover strips and has to be built after them and their fade, or they
// would be drawn over the title.
Node* header(Node* page) {
    Node* h = Node::createUI("Header", page);
    h->rect = Layout::topBand(0, kHeaderHeight);
    label(h, "Title", Layout::bottomLeft(kSideMargin, 96, 900, 100), "Vesmira",
          {.size = 84, .color = Theme::text, .bold = true});
    label(h, "Subtitle", Layout::bottomLeft(kSideMargin, 40, 960, 56), "Pick a sound pack and start a beat",
          {.size = 38, .color = Theme::textDim});
    return h;
}

// Makes the button without a pack: the caller sets packBox afterwards. The root node goes out
// through `go`, because the refs hold both the node and the component.
LastPackButton* lastPack(Node* page, Node*& go) {
    Node* b = Widgets::panel(page, "LastPackButton", Theme::panelLight, 32);
    // The button is 30 shorter than the height reserved for it: it ends at 330 + 140 = 470, and
    // the genre list starts at 500.
    b->rect = Layout::topBand(kHeaderHeight, kLastPackHeight - 30, kSideMargin, kSideMargin);
    Widgets::touchArea(b);
    auto* button = b->addComponent<Button>();
    button->pressedScale = 0.98f;
    Node* cover = image(b, "Cover", Layout::topLeft(20, 20, 100, 100), nullptr);
    cover->getComponent<UIImage>()->cornerRadius = 14;
    Label* caption = label(b, "Caption", Layout::topLeft(150, 22, 600, 44), LastPackButton::START_CAPTION,
                           {.size = Theme::minTextSize, .color = Theme::textDim, .bold = true});
    Label* name = label(b, "PackName", Layout::topLeft(150, 66, 640, 56), "",
                        {.size = 42, .color = Theme::text, .bold = true});
    Node* go2 = image(b, "Go", Layout::topRight(36, 40, 60, 60), Icons::get("play"), Theme::accent);
    (void)go2;
    auto* lp = b->addComponent<LastPackButton>();
    lp->coverImage = cover->getComponent<UIImage>();
    lp->packNameLabel = name;
    lp->captionLabel = caption;
    lp->myButton = button;
    go = b;
    return lp;
}

// Builds the tabs from one table. Each two-state component is written into `refs` through the
// table's pointer, so `refs` has to be the caller's struct and not a copy.
Node* footer(Node* main, CatalogueRefs& refs) {
    Node* f = Widgets::panel(main, "Footer", Theme::panel);
    f->rect = Layout::bottomBand(0, kFooterHeight);
    image(f, "Hairline", Layout::topBand(0, 2), nullptr, Theme::hairline);
    struct Tab {
        const char* name;
        const char* icon;
        const char* caption;
        comp::TwoStateButtonMB** out;
    } tabs[] = {{"PackSelectorTab", "packs", "Packs", &refs.packTab},
                {"MyTracksTab", "tracks", "My tracks", &refs.myTracksTab},
                {"MoreTab", "more", "More", &refs.moreTab}};
    for (int i = 0; i < 3; ++i) {
        Node* t = Node::createUI(tabs[i].name, f);
        // Anchor and pivot are both the bottom-left corner, so the tabs start at x = 0, 360 and
        // 720.
        t->rect = RectTransform::at({0, 0}, {i * 360.f, 0}, {360, kFooterHeight});
        t->rect.pivot = {0, 0};
        auto* hit = t->addComponent<UIImage>();
        hit->color = {0, 0, 0, 0};  // the whole tab takes the touch
        auto* b = t->addComponent<Button>();
        b->pressedScale = 1;
        Node* icon =
            image(t, "Icon", Layout::topLeft(148, 34, 64, 64), Icons::get(tabs[i].icon), Theme::textDim);
        Label* cap = label(t, "Caption", Layout::topLeft(0, 108, 360, 44), tabs[i].caption,
                           {.size = 34, .color = Theme::textDim, .bold = true, .align = TextAlign::Center});
        auto* ts = t->addComponent<comp::TwoStateButtonMB>();
        ts->imgButton = icon->getComponent<UIImage>();
        ts->selfButton = b;
        // The two states differ in colour, not in picture. Icon and caption are created in the off
        // colours, so a new tab already looks switched off.
        ts->tint = true;
        ts->onColor = Theme::accent;
        ts->offColor = Theme::textDim;
        ts->caption = cap;
        ts->onCaptionColor = Theme::text;
        ts->offCaptionColor = Theme::textDim;
        *tabs[i].out = ts;
    }
    return f;
}

GenreCellView* genreRow(Node* parent) {
    Node* r = Node::createUI("GenreCell", parent);
    auto* cell = r->addComponent<GenreCellView>();
    cell->genreLabel = label(r, "Genre", Layout::topLeft(kSideMargin, 24, 800, 64), "",
                             {.size = 48, .color = Theme::text, .bold = true});
    Node* hint = Node::createUI("EmptyHint", r);
    hint->rect = Layout::topBand(110, 120, kSideMargin, kSideMargin);
    auto* hintBg = hint->addComponent<UIImage>();
    hintBg->color = Theme::panel;
    hintBg->cornerRadius = 28;
    hintBg->raycastTarget = false;
    cell->emptyHintDefault = "More packs are on the way";
    cell->emptyHintText = label(hint, "Text", RectTransform::stretch(36, 0, 36, 0), cell->emptyHintDefault,
                                {.size = 34, .color = Theme::textDim, .lines = 2});
    cell->emptyHint = hint;
    Node* strip = Node::createUI("Cards", r);
    strip->rect = Layout::topBand(104, kRowHeight - 104);
    auto* list = strip->addComponent<TableView>();
    list->setOrientation(TableView::Orientation::Horizontal);
    list->setTopMargin(kSideMargin);
    cell->detailScroller = list;
    cell->packInfoCellWidth = kCardWidth + kCardGap;
    cell->cardCellTemplate = [](Node* p) -> PackInfoCellView* {
        Node* c = Node::createUI("PackInfoCell", p);
        auto* cellView = c->addComponent<PackInfoCellView>();
        cellView->packInfoWidget = CatalogueView::makeCard(c, kCardWidth);
        return cellView;
    };
    return cell;
}
}  // namespace

PackInfoWidget* CatalogueView::makeCard(Node* parent, float width) {
    Node* card = Node::createUI("Card", parent);
    card->rect = Layout::topLeft(0, 0, width, width + 200);
    auto* hit = card->addComponent<UIImage>();
    hit->color = {0, 0, 0, 0};
    auto* button = card->addComponent<Button>();
    button->pressedScale = 0.97f;
    auto* w = card->addComponent<PackInfoWidget>();
    w->button = button;
    Node* coverBg = Widgets::panel(card, "CoverFrame", Theme::panelLight, 24);
    coverBg->rect = Layout::topLeft(0, 0, width, width);
    coverBg->getComponent<UIImage>()->raycastTarget = false;
    w->coverImage =
        image(card, "Cover", Layout::topLeft(0, 0, width, width), nullptr)->getComponent<UIImage>();
    w->coverImage->cornerRadius = 24;  // as its frame and the coming-soon veil over it
    w->titleLabel = label(card, "Title", Layout::topLeft(4, width + 18, width - 8, 52), "",
                          {.size = 38, .color = Theme::text, .bold = true});
    // The pack's tempo and key, which the cover also paints (too small to read there).
    w->factsLabel = label(card, "Facts", Layout::topLeft(4, width + 72, width - 8, 44), "",
                          {.size = 34, .color = Theme::textDim, .minSize = Theme::minTextSize});
    w->genreLabel = label(card, "GenreText", Layout::topLeft(4, width + 122, width - 136, 44), "",
                          {.size = 34, .color = Theme::textDim, .minSize = Theme::minTextSize});

    Node* badge = Widgets::panel(card, "HitBadge", Theme::hit, 22);
    badge->rect = Layout::topRight(0, width + 122, 124, 46);
    badge->getComponent<UIImage>()->raycastTarget = false;
    image(badge, "Star", Layout::topLeft(12, 10, 28, 28), Icons::get("star"), Theme::background);
    label(badge, "Text", Layout::topLeft(44, 2, 76, 42), "HIT",
          {.size = Theme::minTextSize, .color = Theme::background, .bold = true});
    w->indicatorHit = badge;

    // What opening the pack will download, over the cover's top left corner (the cover paints
    // only the genre there, which the card prints below).
    Node* size = Widgets::panel(card, "DownloadSize", Color{0.04f, 0.04f, 0.06f, 0.78f}, 28);
    size->rect = Layout::topLeft(16, 16, std::min(196.f, width - 148), 60);
    size->getComponent<UIImage>()->raycastTarget = false;
    image(size, "Icon", Layout::topLeft(14, 13, 34, 34), Icons::get("download"), Theme::text);
    w->downloadSizeLabel =
        label(size, "Text", RectTransform::stretch(54, 0, 12, 0), "",
              {.size = 34, .color = Theme::text, .bold = true, .minSize = Theme::minTextSize});
    w->downloadBadge = size;
    size->setActive(false);

    Node* preview = Widgets::panel(card, "PreviewButton", Color{0.04f, 0.04f, 0.06f, 0.78f}, 48);
    preview->rect = Layout::topRight(16, 16, 100, 100);
    Widgets::touchArea(preview);
    w->previewPackButton = preview->addComponent<Button>();
    w->playSprite = Icons::get("play");
    w->stopSprite = Icons::get("stop");
    w->visibleButtonImage =
        image(preview, "Icon", Layout::centre(3, 0, 56, 56), w->playSprite)->getComponent<UIImage>();

    // A little larger than the cover, so that the cover's soft edge does not show around it.
    Node* soon = Widgets::panel(card, "ComingSoon", Theme::veil, 26);
    soon->rect = Layout::topLeft(-2, -2, width + 4, width + 4);
    soon->getComponent<UIImage>()->raycastTarget = false;
    // In the cover's upper part: the pack's title is painted into its lower third.
    image(soon, "Lock", Layout::centre(0, 0.36f * width, 72, 72), Icons::get("lock"), Theme::text);
    label(soon, "Text", Layout::centre(0, 0.14f * width, width - 40, 56), "Coming soon",
          {.size = 40, .color = Theme::text, .bold = true, .align = TextAlign::Center});
    // Whole, on two lines if need be ("Coming with update 0.2").
    w->availableSinceLabel =
        label(soon, "AvailableSince", Layout::centre(0, -0.06f * width, width - 40, 96), "",
              {.size = 34,
               .color = Theme::textDim,
               .align = TextAlign::Center,
               .lines = 2,
               .minSize = Theme::minTextSize});
    w->comingSoonImage = soon;
    soon->setActive(false);
    return w;
}

// `box` is stored as a plain pointer in three components, so it has to stay alive as long as they
// use it.
CatalogueRefs CatalogueView::build(Node* views, so::PackBox* box) {
    CatalogueRefs refs;
    Node* main = Node::createUI("MainView", views);
    main->rect = RectTransform::stretch();
    refs.mainView = main->addComponent<UIPopup>("Views", "MainView");
    refs.mainView->animation = UIPopup::Animation::Fade;
    refs.mainView->animationSeconds = 0.3f;
    Node* pages = Node::createUI("Pages", main);
    // The pages end 190 above the bottom, where the footer begins.
    pages->rect = RectTransform::stretch(0, kFooterHeight, 0, 0);

    // The catalogue page.
    refs.packSelectorView = page(pages, "PackSelector");
    Node* cat = &refs.packSelectorView->node();
    coverStrips(cat, box);
    header(cat);
    refs.lastPackButton = lastPack(cat, refs.lastPackGO);
    refs.lastPackButton->packBox = box;
    Node* listNode = Node::createUI("Genres", cat);
    listNode->rect = RectTransform::stretch(0, 0, 0, kHeaderHeight + kLastPackHeight);
    auto* list = listNode->addComponent<TableView>();
    // The list's end stops a tab bar's height clear of the bar, so that the last row's
    // subtitle never ends at (or, in a short window, under) its edge.
    list->setBottomMargin(kFooterHeight);
    auto* genres = cat->addComponent<PackGenresController>();
    genres->genresScroller = list;
    genres->genreCellHeight = kRowHeight;
    genres->packBox = box;
    genres->rowTemplate = [](Node* p) { return genreRow(p); };
    auto* selector = cat->addComponent<wdgt::PackSelector>();
    selector->packGenresController = genres;
    selector->packBox = box;
    selector->topCurtainColor = Theme::background;
    selector->bottomCurtainColor = Theme::panel;
    // One source for the selector, not one for each card.
    selector->previewAS = Engine::instance().audio().createSource("pack preview");
    selector->cardTemplate = [](Node* p) { return makeCard(p, kCardWidth); };
    // The controller and the selector point at each other, so this half of the link waits until
    // the selector exists.
    genres->packSelector = selector;
    refs.packSelector = selector;
    refs.genres = genres;

    // My tracks and More.
    refs.myTracksView = page(pages, "MyTracksView");
    // Its content comes from MyTracksPage, which needs the popups layer.
    refs.moreView = page(pages, "MoreView");
    Node* more = &refs.moreView->node();
    label(more, "Title", Layout::topLeft(kSideMargin, 150, 900, 100), "More",
          {.size = 72, .color = Theme::text, .bold = true});
    Node* about = Widgets::panel(more, "About", Theme::panelLight, 32);
    about->rect = Layout::topBand(300, 300, kSideMargin, kSideMargin);
    label(about, "Name", Layout::topLeft(48, 44, 800, 64), "Vesmira",
          {.size = 52, .color = Theme::text, .bold = true});
    // Starting from a std::string makes + join the texts even when the version macro is a plain
    // literal.
    label(about, "Version", Layout::topLeft(48, 116, 800, 48), std::string("Version ") + VZ_VERSION_NAME,
          {.size = 34, .color = Theme::textDim});
    label(about, "Blurb", Layout::topLeft(48, 176, 860, 96),
          "Loop-based beat maker. Every edit is kept as you go.",
          {.size = 34, .color = Theme::textDim, .lines = 2});

    // After the pages, so that the footer is drawn over them, and before the return, because it
    // fills the tab pointers in `refs`.
    footer(main, refs);
    return refs;
}

}  // namespace vz::scenes
