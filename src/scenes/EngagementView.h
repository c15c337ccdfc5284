#pragma once
// Around the editor rather than for it: the terms dialog where consent is required (with the
// shipped terms and privacy texts), the rating request after real use and its desktop prompt.
#include <string>

namespace vz::platform {
class Node;
}
namespace vz::comp {
class TrackListEditorMB;
}

namespace vz::scenes {

class EngagementView {
public:
    static void build(platform::Node* root, platform::Node* popups, comp::TrackListEditorMB* editor);
    // A shipped legal text ("terms" or "privacy") from the assets; a line saying so when missing.
    static std::string legalText(const std::string& name);
    // Opens "LegalTextDialog" on that text (the terms dialog's and the More page's links).
    static void showLegal(const std::string& name);
};

}  // namespace vz::scenes
