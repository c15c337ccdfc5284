#include "editor/transport/TimePositionIndicator.h"

#include <cmath>

#include "editor/grid/TrackList.h"
#include "editor/transport/TimeText.h"
#include "platform/audio/Director.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"

namespace orlenti::Vesmira::comp::TrackList {

using namespace vz::platform;

void TimePositionIndicator::setTime(double value) {
    _time = value;
    if (label) label->text = TimeText::format(_time);
}

void TimePositionIndicator::start() {
    if (!label) label = node().getComponent<UIText>();
    if (!myDirector && TrackList::I) myDirector = TrackList::I->transport.myDirector;
}

void TimePositionIndicator::update() {
    if (!myDirector || !myDirector->isPlaying()) return;
    const double t = myDirector->time();
    // The absolute difference also catches a seek backwards: from a shown 12.0 s, 11.8 s refreshes
    // and 12.05 s does not.
    if (std::fabs(t - _time) > 0.1) setTime(t);
}

}  // namespace orlenti::Vesmira::comp::TrackList
