#include "editor/transport/IndicatorPositionTime.h"

#include <cmath>

#include "editor/grid/TrackList.h"
#include "editor/transport/TimeText.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

void IndicatorPositionTime::setTime(float value) {
    _time = value < 0 ? 0 : value;
    if (label) label->text = TimeText::format(_time);
}

void IndicatorPositionTime::awake() {
    if (!label) label = node().getComponent<UIText>();
}

void IndicatorPositionTime::update() {
    const TrackList* grid = TrackList::I;
    if (!grid) return;
    if (std::fabs(grid->playPosition.indicatorTimePos - _time) > 0.5f)
        setTime(grid->playPosition.indicatorTimePos);
}

}  // namespace orlenti::Vesmira::comp::TrackList
