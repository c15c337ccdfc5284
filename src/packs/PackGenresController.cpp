#include "packs/PackGenresController.h"

#include <string>

#include "packs/GenreCellView.h"
#include "packs/PackBox.h"
#include "persistence/DBSingleton.h"
#include "platform/scene/Node.h"
#include "platform/ui/TableView.h"

namespace vz {

namespace {
bool dbReady() { return DBSingleton::I && DBSingleton::I->initialized; }
}  // namespace

so::PackBox* PackGenresController::box() const { return packBox; }

void PackGenresController::start() { startRoutine(startRoutine_()); }

platform::Routine PackGenresController::startRoutine_() {
    if (genresScroller) {
        if (rowTemplate)
            genresScroller->registerTemplate(
                GENRE_CELL_IDENTIFIER,
                [this](platform::Node* parent) -> platform::TableViewCell* { return rowTemplate(parent); });
        // The table may ask for rows before any are loaded; _genres is unset then and the count is
        // 0.
        genresScroller->setDataSource(this);
    }
    // A database that failed to start leaves the update-only packs locked; the rest are shown.
    while (!dbReady() && !(DBSingleton::I && DBSingleton::I->failed)) co_await platform::NextFrame{};
    loadData();
}

void PackGenresController::onEnable() {
    if (dbReady()) loadData();
}

void PackGenresController::loadData() {
    if (dataIsLoaded) return;
    so::PackBox* b = box();
    if (!b) return;
    std::vector<GenreData> rows;
    for (const std::string& g : b->genres()) rows.push_back({g, b->getPackInfosByGenre(g), b->problem});
    _genres = std::move(rows);
    if (genresScroller) genresScroller->reloadData();
    dataIsLoaded = true;
}

int PackGenresController::numberOfRowsForTableView(platform::TableView&) {
    return _genres ? static_cast<int>(_genres->size()) : 0;
}

float PackGenresController::sizeForRowInTableView(platform::TableView&, int) { return genreCellHeight; }

platform::TableViewCell* PackGenresController::cellForRowInTableView(platform::TableView& tv, int row) {
    auto* cell = dynamic_cast<GenreCellView*>(tv.reusableCellForIdentifier(GENRE_CELL_IDENTIFIER));
    if (!cell) return nullptr;
    cell->node().setName("GenreCell " + std::to_string(row));
    cell->setData(&(*_genres)[static_cast<size_t>(row)], packSelector);
    return cell;
}

}  // namespace vz
