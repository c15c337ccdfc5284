#include "platform/services/Share.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

#include "platform/content/ContentPaths.h"
#include "platform/core/Log.h"
#include "platform/services/Engine.h"

extern char** environ;

namespace vz::platform {
namespace {
std::vector<std::string> g_shared;
// Headless sessions have no desktop to open things on.
bool headlessSession() { return !Engine::instance().hasWindow(); }

// Runs `argv[0]` found on PATH with exactly these arguments and waits for it; true on exit 0.
bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

std::string Share::fileUrl(const std::string& absolutePath) {
    // The same encoding as the content server's addresses: unreserved bytes and '/' stay.
    return ContentPaths::url("file://", absolutePath);
}

bool Share::revealInFileManager(const std::string& path) {
    const std::string abs = std::filesystem::absolute(path).lexically_normal().string();
    // The encoded URL has no comma, which dbus-send would read as an array separator.
    if (run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
             "--type=method_call", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
             "array:string:" + fileUrl(abs), "string:"}))
        return true;
    const std::string dir = std::filesystem::path(abs).parent_path().string();
    if (run({"xdg-open", fileUrl(dir)})) return true;
    Log::warning("cannot show " + abs + " in a file manager");
    return false;
}

void Share::shareFile(const std::string& path, const std::string& mimeType) {
    g_shared.push_back(path);
    Log::info("share " + path + " as " + mimeType);
    if (headlessSession()) return;
    if (SDL_SetClipboardText(path.c_str()) != 0)
        Log::warning(std::string("cannot copy the path to the clipboard: ") + SDL_GetError());
    // The file manager may take seconds to answer (or D-Bus time out): never on a frame.
    std::thread([path] { revealInFileManager(path); }).detach();
}

void Share::openUrl(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::warning("not opening " + url + ": only web addresses are opened");
        return;
    }
    Log::info("open " + url);
    if (headlessSession()) return;
    if (SDL_OpenURL(url.c_str()) != 0)
        Log::warning(std::string("cannot open ") + url + ": " + SDL_GetError());
}

const std::vector<std::string>& Share::sharedFiles() { return g_shared; }

}  // namespace vz::platform
