#include "editor/grid/ColumnHeaders.h"

#include <cstdio>
#include <string>

#include "editor/grid/ColumnHeader.h"
#include "editor/grid/TrackList.h"
#include "platform/grid/CellGrid.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

void ColumnHeaders::createColumnHeaders() {
    Node* container = &grid_.scene.columnHeadersContainer;
    if (container->childCount() > 0 || !grid_.dashGrid) return;
    // Local to the container, which rides at (0, camera y - cameraTL y): the headers hang from
    // the top bar's lower edge wherever the view is.
    const float camDy = grid_.scene.mcTransform.worldPosition().y - grid_.camera.cameraTL.y;
    const float y = grid_.camera.uiWorldRect(&grid_.scene.topRectUI).yMin() - camDy;
    container->position = {0, camDy, 0};
    for (int i = 0; i <= grid_.trackMaxCol; ++i) {
        const Vec3 c = grid_.dashGrid->getCellCenterWorld({i, grid_.trackMaxRow, 0});
        char label[16];
        std::snprintf(label, sizeof label, "%02d", i + 1);
        ColumnHeader* header = columnHeaderTemplate.instantiate({c.x, y + camDy, 1}, container, label);
        header->node().setName("ColumnHeader " + std::string(label));
        grid_.camera.headerDeltaY = header->backgroundHeight() / 2;
        header->node().position.y -= grid_.camera.headerDeltaY;
    }
}

void ColumnHeaders::showColumnHeaders(bool visibility) {
    grid_.scene.columnHeadersContainer.setActive(visibility);
}

void ColumnHeaders::placeHeaderContainer() {
    Node& container = grid_.scene.columnHeadersContainer;
    if (!container.activeInHierarchy()) return;
    container.position = {0, grid_.scene.mcTransform.worldPosition().y - grid_.camera.cameraTL.y, 0};
}

}  // namespace orlenti::Vesmira::comp::TrackList
