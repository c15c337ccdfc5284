#pragma once
// The platform's share facility and other OS services the app asks for.
#include <string>
#include <vector>

namespace vz::platform {

class Share {
public:
    // Phones: the share sheet. Desktop: shows the file in the file manager (selected where the
    // file manager can) and puts its path on the clipboard. Returns at once; the file manager is
    // asked on a worker thread.
    static void shareFile(const std::string& path, const std::string& mimeType);
    // Opens a web address in the browser (store page). Only http and https addresses.
    static void openUrl(const std::string& url);
    // Files shared so far this run (the desktop has no sheet to look at; sessions dump it).
    static const std::vector<std::string>& sharedFiles();

    // Asks the desktop's file manager to show `path` selected (FileManager1 over D-Bus), or opens
    // the folder holding it. Programs get their arguments as a list, never through a shell, and
    // names travel as percent-encoded file URLs. Blocks until the program answers; false when
    // neither way worked.
    static bool revealInFileManager(const std::string& path);
    // "file://" URL of an absolute path, every byte but unreserved ones and '/' percent-encoded.
    static std::string fileUrl(const std::string& absolutePath);
};

}  // namespace vz::platform
