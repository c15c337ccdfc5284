// Frame cost of scrolling a catalogue-like list: a vertical recycling list of 200 rows, each a
// horizontal recycling list of 20 cards (an image, a title, a badge), scrolled through from top
// to bottom one step per frame on the headless engine (540 x 960, software renderer), drawing
// included. Prints the mean and the worst frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/render/UIImage.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/services/Engine.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"

using namespace vz::platform;

namespace {

// Filled by main() after the engine has started and before the first frame; makeCard() reads it,
// so each card shows this one shared image.
ImagePtr g_cover;

struct Cards : TableViewDataSource {
    int numberOfRowsForTableView(TableView&) override { return 20; }
    // The 360-wide cover of makeCard() plus 36 units of space before the next card.
    float sizeForRowInTableView(TableView&, int) override { return 396; }
    TableViewCell* cellForRowInTableView(TableView& tv, int row) override {
        auto* c = tv.reusableCellForIdentifier("card");
        // Cells are reused, so the title is written again for the row shown now. "card" and
        // "Title" must match the names used in makeRow() and makeCard(), as the lookup results are
        // used unchecked.
        c->node().findChild("Title")->getComponent<Label>()->text = "Pack number " + std::to_string(row);
        return c;
    }
};

// One Cards object serves the strips of all 200 rows, so card 7 reads "Pack number 7" in each of
// them. The strips get its address, so this object has to stay alive while they use it.
struct Rows : TableViewDataSource {
    Cards cards;
    int numberOfRowsForTableView(TableView&) override { return 200; }
    float sizeForRowInTableView(TableView&, int) override { return 590; }
    TableViewCell* cellForRowInTableView(TableView& tv, int) override {
        auto* c = tv.reusableCellForIdentifier("row");
        c->node().findChild("Cards")->getComponent<TableView>()->setDataSource(&cards);
        return c;
    }
};

TableViewCell* makeCard(Node* parent) {
    Node* c = Node::createUI("Card", parent);
    Node* cover = Node::createUI("Cover", c);
    cover->rect = RectTransform::at({0, 1}, {0, 0}, {360, 360});
    cover->addComponent<UIImage>()->image = g_cover;
    Node* title = Node::createUI("Title", c);
    // The offset of 380 is the cover's 360 plus a gap of 20.
    title->rect = RectTransform::at({0, 1}, {0, -380}, {360, 52});
    auto* l = title->addComponent<Label>();
    l->fontSize = 38;
    l->maxLines = 1;
    return c->addComponent<TableViewCell>();
}

TableViewCell* makeRow(Node* parent) {
    Node* r = Node::createUI("Row", parent);
    Node* strip = Node::createUI("Cards", r);
    strip->rect = RectTransform::stretch(0, 0, 0, 104);
    auto* t = strip->addComponent<TableView>();
    t->setOrientation(TableView::Orientation::Horizontal);
    // Registered on each new strip, under the identifier Cards asks for.
    t->registerTemplate("card", makeCard);
    return r->addComponent<TableViewCell>();
}

}  // namespace

int main() {
    // The first font file that exists is used for both arguments, and is set before the engine
    // starts; with neither present, no font is set here.
    for (const char* f : {"/usr/share/fonts/opentype/inter/Inter-Regular.otf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(f)) {
            Renderer::setFontFiles(f, f);
            break;
        }
    EngineConfig cfg;
    cfg.headless = true;
    if (!Engine::instance().init(cfg)) return 1;
    g_cover = Image::solid(512, 512, 0x884466FF);
    Node* canvas = Node::createUI("Canvas", nullptr);
    canvas->rect = RectTransform::stretch();
    Node* list = Node::createUI("Genres", canvas);
    list->rect = RectTransform::stretch();
    auto* table = list->addComponent<TableView>();
    table->registerTemplate("row", makeRow);
    Rows rows;
    table->setDataSource(&rows);
    // One untimed frame, so that work done on the first frame stays out of the mean and the worst.
    Engine::instance().frame();

    const int frames = 600;
    const float end = table->contentLength() - 1920;
    double total = 0, worst = 0;
    for (int i = 0; i < frames; ++i) {
        // Moved before the clock starts, so only the work inside frame() is timed. With i ending
        // at 599, the last position is 599/600 of `end`.
        table->setScrollPosition(end * static_cast<float>(i) / frames);
        const auto t0 = std::chrono::steady_clock::now();
        Engine::instance().frame();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        total += ms;
        worst = std::max(worst, ms);
    }
    std::printf("bench catalogue_scroll_frame: %.3f ms\n", total / frames);
    std::printf("bench catalogue_scroll_worst_frame: %.3f ms\n", worst);
    // The scene goes while the engine is still up and `rows`, the tables' data source, is still in
    // scope.
    Scene::clear();
    Engine::instance().shutdown();
    return 0;
}
