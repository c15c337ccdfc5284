/*
 * Builds the header row once under a container and afterwards moves only that container, so
 * following the view costs one position change however many columns there are. The camera limits
 * have to be computed first, because heights are taken relative to cameraTL.
 */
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
    Node* container = grid_.columnHeadersContainer;
    if (!container || container->childCount() > 0 || !grid_.dashGrid) return;
    // Local to the container, which rides at (0, camera y - cameraTL y): the headers hang from
    // the top bar's lower edge wherever the view is.
    const float camDy = grid_.mcTransform ? grid_.mcTransform->worldPosition().y - grid_.cameraTL.y : 0;
    // Taking camDy off gives the bar's edge as it would be with the camera at its top stand. With
    // the camera 2 below it and the edge at 5, y is 7 and the container sits at -2, which puts the
    // headers at 5.
    const float y = grid_.camera().uiWorldRect(grid_.topRectUI).yMin() - camDy;
    container->position = {0, camDy, 0};
    for (int i = 0; i <= grid_.trackMaxCol; ++i) {
        const Vec3 c = grid_.dashGrid->getCellCenterWorld({i, grid_.trackMaxRow, 0});
        char label[16];
        // Columns count from 0 and labels from 1, so column 0 reads "01" and column 99 reads
        // "100".
        std::snprintf(label, sizeof label, "%02d", i + 1);
        ColumnHeader* header = columnHeaderTemplate.instantiate({c.x, y + camDy, 1}, container, label);
        header->node().setName("ColumnHeader " + std::string(label));
        // Lowering the header by half its height brings its top edge to the bar's edge; a height
        // of 0.42 moves it down by 0.21.
        grid_.headerDeltaY = header->backgroundHeight() / 2;
        header->node().position.y -= grid_.headerDeltaY;
    }
}

void ColumnHeaders::showColumnHeaders(bool visibility) {
    if (grid_.columnHeadersContainer) grid_.columnHeadersContainer->setActive(visibility);
}

void ColumnHeaders::placeHeaderContainer() {
    Node* container = grid_.columnHeadersContainer;
    if (!container || !container->activeInHierarchy() || !grid_.mcTransform) return;
    container->position = {0, grid_.mcTransform->worldPosition().y - grid_.cameraTL.y, 0};
}

}  // namespace orlenti::Vesmira::comp::TrackList
