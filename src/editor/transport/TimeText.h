#pragma once
// The time read-outs' text: whole minutes and whole seconds, each at least two digits
// ("00:59", "01:01"; minutes are not capped, 3600 s reads "60:00").
#include <string>

namespace orlenti::Vesmira::comp::TrackList {

class TimeText {
public:
    // m = trunc(t) / 60 (integer division), s = trunc(t - 60 m). A negative time keeps its sign
    // per field ("00:-03"); callers that show only positive times clamp first. Not-a-number and
    // infinities read as 0.
    static std::string format(double seconds);
};

}  // namespace orlenti::Vesmira::comp::TrackList
