#include "platform/services/Share.h"

#include <SDL.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/services/Engine.h"

namespace vz::platform {
namespace {
std::vector<std::string> g_shared;
// Headless sessions have no desktop to open things on.
bool headlessSession() { return !Engine::instance().hasWindow(); }
}  // namespace

void Share::shareFile(const std::string& path, const std::string& mimeType) {
    g_shared.push_back(path);
    Log::info("share " + path + " as " + mimeType);
    if (headlessSession()) return;
    const std::string dir = std::filesystem::path(path).parent_path().string();
    if (SDL_OpenURL(("file://" + dir).c_str()) != 0)
        Log::warning(std::string("cannot open the file manager: ") + SDL_GetError());
}

void Share::openUrl(const std::string& url) {
    Log::info("open " + url);
    if (headlessSession()) return;
    if (SDL_OpenURL(url.c_str()) != 0)
        Log::warning(std::string("cannot open ") + url + ": " + SDL_GetError());
}

const std::vector<std::string>& Share::sharedFiles() { return g_shared; }

}  // namespace vz::platform
