#pragma once
// Finds popups and views by name. Main thread only.
#include <string>
#include <vector>

namespace vz::platform {

class UIPopup;

class PopupManager {
public:
    static UIPopup* get(const std::string& name, const std::string& category = "Popup");
    static void add(UIPopup* p);
    static void remove(UIPopup* p);
    // Names of every popup (category "Popup") and every view currently visible.
    static std::vector<std::string> visiblePopups();
    static std::vector<std::string> visibleViews();
    static void showPopup(const std::string& name, bool instant = false);
    static void hidePopup(const std::string& name, bool instant = false);
    static void showView(const std::string& category, const std::string& name, bool instant = false);
    static void hideView(const std::string& category, const std::string& name, bool instant = false);
};

}  // namespace vz::platform
