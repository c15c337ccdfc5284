/*
 * Keeps one list of registered popups and views and finds them by name and category. The list
 * holds plain pointers it does not own, so each entry must be taken out with remove before it is
 * destroyed. Showing something unknown logs an error; hiding it does nothing.
 */
#include "platform/ui/PopupManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/ui/UIPopup.h"

namespace vz::platform {
namespace {
// Never destroyed: popups may unregister from destructors that run at exit.
std::vector<UIPopup*>& all() {
    static auto* v = new std::vector<UIPopup*>();
    return *v;
}
}  // namespace

UIPopup* PopupManager::get(const std::string& name, const std::string& category) {
    // The first registered match wins. Entries whose node is already destroyed are passed over, so
    // a successor of the same name is found while the old one is still listed.
    for (UIPopup* p : all())
        if (p->name() == name && p->category() == category && !p->node().destroyed()) return p;
    return nullptr;
}

void PopupManager::add(UIPopup* p) {
    // A duplicate is still added, but get returns the earlier one for as long as that remains
    // usable.
    if (get(p->name(), p->category())) Log::warning("a second popup registered as " + p->name());
    all().push_back(p);
}

void PopupManager::remove(UIPopup* p) { std::erase(all(), p); }

std::vector<std::string> PopupManager::visiblePopups() {
    std::vector<std::string> out;
    for (UIPopup* p : all())
        if (p->category() == "Popup" && p->isVisible()) out.push_back(p->name());
    return out;
}

std::vector<std::string> PopupManager::visibleViews() {
    std::vector<std::string> out;
    // Any category other than "Popup" counts as a view; the names come back without it.
    for (UIPopup* p : all())
        if (p->category() != "Popup" && p->isVisible()) out.push_back(p->name());
    return out;
}

void PopupManager::showPopup(const std::string& name, bool instant) {
    if (UIPopup* p = get(name))
        p->show(instant);
    else
        Log::error("no popup named " + name);
}
void PopupManager::hidePopup(const std::string& name, bool instant) {
    if (UIPopup* p = get(name)) p->hide(instant);
}
void PopupManager::showView(const std::string& category, const std::string& name, bool instant) {
    if (UIPopup* p = get(name, category))
        p->show(instant);
    else
        Log::error("no view named " + category + "/" + name);
}
void PopupManager::hideView(const std::string& category, const std::string& name, bool instant) {
    if (UIPopup* p = get(name, category)) p->hide(instant);
}

}  // namespace vz::platform
