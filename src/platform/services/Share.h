#pragma once
// The platform's share facility and other OS services the app asks for.
#include <string>
#include <vector>

namespace vz::platform {

class Share {
public:
    // Phones: the share sheet. Desktop: opens the folder holding the file in the file manager.
    static void shareFile(const std::string& path, const std::string& mimeType);
    // Opens a web address in the browser (store page).
    static void openUrl(const std::string& url);
    // Files shared so far this run (the desktop has no sheet to look at; sessions dump it).
    static const std::vector<std::string>& sharedFiles();
};

}  // namespace vz::platform
