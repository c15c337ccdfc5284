#include "scenes/EditorSessionSections.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "appcore/MasterLimiter.h"
#include "editor/grid/SongOverview.h"
#include "editor/grid/TrackList.h"
#include "editor/screen/TrackListEditorMB.h"
#include "editor/tiles/AudioPatternTilePresenter05f.h"
#include "editor/transport/PositionReadout.h"
#include "palette/GroupTVCell.h"
#include "palette/GroupsTVController.h"
#include "palette/PackInfo.h"
#include "palette/PatternsPackSO.h"
#include "palette/PatternsTVController.h"
#include "persistence/CompositionPersistor.h"
#include "platform/audio/Director.h"
#include "platform/grid/CellGrid.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "scenes/SessionDump.h"
#include "scenes/SessionScript.h"

namespace vz::scenes {

using nlohmann::json;
using orlenti::Vesmira::comp::TrackList::AudioPatternTilePresenter05f;
using orlenti::Vesmira::comp::TrackList::TrackList;
namespace tl = orlenti::Vesmira::comp::TrackList;

void EditorSessionSections::install() {
    SessionDump::addSection("pack", [] {
        auto* e = comp::TrackListEditorMB::I;
        return e && e->packChoice().currentPackInfo() ? json(e->packChoice().currentPackInfo()->packName)
                                                      : json(nullptr);
    });
    SessionDump::addSection("palette", [] {
        json j{{"group", nullptr}, {"cells", json::array()}};
        auto* e = comp::TrackListEditorMB::I;
        if (e && e->groupsTVController)
            if (GroupTVCell* c = e->groupsTVController->selectedGroupsTVCell(); c && c->patternsGroupSO())
                j["group"] = c->patternsGroupSO()->assetName;
        if (auto* p = PatternsTVController::I; p && p->tableView)
            for (auto* cell : p->tableView->visibleCells()) j["cells"].push_back(cell->node().name());
        return j;
    });
    SessionDump::addSection("grid", [] {
        json tiles = json::array();
        TrackList* g = TrackList::I;
        auto* e = comp::TrackListEditorMB::I;
        if (!g || !e || !e->cp) return tiles;
        for (int y = 0; y <= g->trackMaxRow; ++y)
            for (int x = 0; x <= g->trackMaxCol; ++x) {
                auto* t = dynamic_cast<AudioPatternTilePresenter05f*>(e->cp->getPresenterAtGridXY(x, y));
                if (!t) continue;
                tiles.push_back({{"col", x},
                                 {"row", y},
                                 {"name", t->node().name()},
                                 {"patternID", t->patternID()},
                                 {"bars", g->dragging.tileLengthInCells(*t)}});
            }
        return tiles;
    });
    SessionDump::addSection("journal", [] {
        auto* e = comp::TrackListEditorMB::I;
        if (!e || !e->cp) return json{{"undo", 0}, {"redo", 0}, {"last", nullptr}};
        const auto depths = e->cp->journalDepths();
        const std::string& last = e->cp->lastStepText();
        return json{{"undo", depths.undo},
                    {"redo", depths.redo},
                    {"last", last.empty() ? json(nullptr) : json(last)}};
    });
    SessionDump::addSection("transport", [] {
        TrackList* g = TrackList::I;
        const platform::Director* d = g ? g->transport.myDirector : nullptr;
        return json{{"playing", g && g->transport.isPlaying()},
                    {"time", d ? d->time() : 0.0},
                    {"duration", d ? d->duration() : 0.0},
                    {"loop", d && d->wrapMode() == platform::Director::WrapMode::Loop},
                    {"indicatorTimePos", g ? g->playPosition.indicatorTimePos : 0.f}};
    });
    SessionDump::addSection("mix", [] {
        TrackList* g = TrackList::I;
        json rows = json::array();
        for (int r = 0; g && r < tl::GridMix::ROWS; ++r) {
            const auto st = g->mix.setting(r);
            rows.push_back({{"row", r}, {"volume", st.volume}, {"mute", st.mute}, {"solo", st.solo}});
        }
        return json{{"limiter", MasterLimiter::isOn()}, {"tracks", rows}};
    });
    SessionDump::addSection("position", [] {
        TrackList* g = TrackList::I;
        int bar = 1, beat = 1;
        if (g)
            tl::PositionReadout::barAndBeat(g->playPosition.indicatorTimePos, g->playPosition.barLengthMs,
                                            bar, beat);
        auto* e = comp::TrackListEditorMB::I;
        const auto* pack = e ? e->packChoice().currentPack() : nullptr;
        return json{{"bar", bar}, {"beat", beat}, {"bpm", pack ? pack->tempo : 0}};
    });
    SessionDump::addSection("overview", [] {
        platform::Node* n = platform::Node::findByPath(tl::SongOverview::NODE_NAME);
        auto* o = n ? n->getComponent<tl::SongOverview>() : nullptr;
        if (!o) return json(nullptr);
        const tl::SongOverview::View v = o->view();
        // Whole cells at least partly in view; the columns' place in script coordinates (y down).
        auto first = [](float from) { return static_cast<int>(std::floor(from)); };
        auto last = [first](float to, float from) {
            return std::max(static_cast<int>(std::ceil(to)) - 1, first(from));
        };
        const platform::Rect r = o->columnsRect();
        using platform::RenderSystem;
        const float k =
            RenderSystem::canvasScaleFor(RenderSystem::screenWidth(), RenderSystem::screenHeight());
        const platform::Vec2 corner = RenderSystem::canvasToScreen({r.x, r.yMax()});
        return json{
            {"view",
             {{"fromCol", first(v.fromCol)},
              {"toCol", last(v.toCol, v.fromCol)},
              {"fromRow", first(v.fromRow)},
              {"toRow", last(v.toRow, v.fromRow)}}},
            {"playCol", std::round(static_cast<double>(o->playColumns()) * 1000) / 1000},
            {"tiles", o->tileCount()},
            {"columns", {{"left", corner.x / k}, {"top", corner.y / k}, {"width", r.w}, {"height", r.h}}}};
    });
    SessionScript::setCellResolver([](int col, int row) -> std::optional<platform::Vec2> {
        TrackList* g = TrackList::I;
        if (!g || !g->dashGrid || col < 0 || row < 0 || col > g->trackMaxCol || row > g->trackMaxRow)
            return std::nullopt;
        return g->dashGrid->getCellCenterWorld({col, row, 0}).xy();
    });
}

}  // namespace vz::scenes
