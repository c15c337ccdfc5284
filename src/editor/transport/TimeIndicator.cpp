/*
 * Keeps a time and writes it as text to the label. The value is stored even without a label, and
 * awake doesn't render it.
 */
#include "editor/transport/TimeIndicator.h"

#include <string>

#include "editor/transport/TimeText.h"
#include "platform/render/UIText.h"
#include "platform/scene/Node.h"

namespace vz {

void TimeIndicator::setTime(double value) {
    _time = value < 0 ? 0 : value;
    if (!label) return;
    std::string text = orlenti::Vesmira::comp::TrackList::TimeText::format(_time);
    if (text != label->text) label->text = std::move(text);
}

void TimeIndicator::awake() {
    if (!label) label = node().getComponent<platform::UIText>();
}

}  // namespace vz
