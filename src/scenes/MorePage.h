#pragma once
// The More page below its About card: the usage-statistics switch and the credits (the content's
// attributions and the app's own), scrollable; and the dump's `analytics` section.
#include <string>

namespace vz::platform {
class Node;
}

namespace vz::scenes {

class MorePage {
public:
    // `page` is the More view's node; `creditsFile` the content's attributions (may be missing).
    static void build(platform::Node* page, const std::string& creditsFile);
    static void installSections();
    // The text the credits show: the content's attributions, then the app's.
    static std::string creditsText(const std::string& creditsFile);
};

}  // namespace vz::scenes
