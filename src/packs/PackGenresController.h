#pragma once
// The catalogue's vertical list of genre rows: one row per genre of the pack box, fixed once per
// run after the database is ready (the catalogue order reads the content-update flag from it).
// Main thread only.
#include <functional>
#include <optional>
#include <vector>

#include "packs/GenreData.h"
#include "platform/loop/Routine.h"
#include "platform/scene/Component.h"
#include "platform/ui/TableViewDataSource.h"

namespace vz::platform {
class Node;
class TableView;
}  // namespace vz::platform
namespace vz::so {
class PackBox;
}
namespace vz::wdgt {
class PackSelector;
}

namespace vz {

class GenreCellView;

class PackGenresController : public platform::Component, public platform::TableViewDataSource {
public:
    static constexpr const char* GENRE_CELL_IDENTIFIER = "GenreCellView";
    using RowFactory = std::function<GenreCellView*(platform::Node* parent)>;

    platform::TableView* genresScroller = nullptr;
    RowFactory rowTemplate;
    float genreCellHeight = 560;
    wdgt::PackSelector* packSelector = nullptr;
    // The catalogue; null: the editor screen's.
    so::PackBox* packBox = nullptr;
    std::optional<std::vector<GenreData>> _genres;
    bool dataIsLoaded = false;

    void loadData();

    int numberOfRowsForTableView(platform::TableView& tv) override;
    float sizeForRowInTableView(platform::TableView& tv, int row) override;
    platform::TableViewCell* cellForRowInTableView(platform::TableView& tv, int row) override;

    void start() override;
    void onEnable() override;

private:
    platform::Routine startRoutine_();
    so::PackBox* box() const;
};

}  // namespace vz
