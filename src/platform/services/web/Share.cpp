// Share in a browser: the system share sheet (Web Share with files) where the browser has one,
// else the file offered as a download. Addresses open in a new tab.
#include "platform/services/Share.h"

#include <emscripten/emscripten.h>

#include <filesystem>

#include "platform/content/ContentPaths.h"
#include "platform/core/Log.h"

namespace vz::platform {
namespace {
std::vector<std::string> g_shared;

// Called on the page's main thread, as the app's UI is.
// clang-format off
EM_JS(void, vzShareFile, (const char* pathPtr, const char* typePtr), {
    var path = UTF8ToString(pathPtr), type = UTF8ToString(typePtr);
    var name = path.split('/').pop();
    var blob;
    try {
        blob = new Blob([FS.readFile(path)], {type: type});
    } catch (e) {
        console.warn('share: cannot read ' + path + ': ' + e);
        return;
    }
    var download = function() {
        var url = URL.createObjectURL(blob);
        var a = document.createElement('a');
        a.href = url;
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    };
    if (window.vesmira) window.vesmira.lastShared = name;
    var file = typeof File === 'function' ? new File([blob], name, {type: type}) : null;
    if (file && navigator.canShare && navigator.canShare({files : [file]})) {
        navigator.share({files : [file], title : name}).catch(function(e) {
            if (!e || e.name !== 'AbortError') download();
        });
    } else {
        download();
    }
});

EM_JS(void, vzOpenUrl, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener'); });
// clang-format on
}  // namespace

std::string Share::fileUrl(const std::string& absolutePath) {
    return ContentPaths::url("file://", absolutePath);
}

bool Share::revealInFileManager(const std::string&) { return false; }  // a page sees no file manager

void Share::shareFile(const std::string& path, const std::string& mimeType) {
    g_shared.push_back(path);
    Log::info("share " + path + " as " + mimeType);
    vzShareFile(path.c_str(), mimeType.c_str());
}

void Share::openUrl(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::warning("not opening " + url + ": only web addresses are opened");
        return;
    }
    Log::info("open " + url);
    vzOpenUrl(url.c_str());
}

const std::vector<std::string>& Share::sharedFiles() { return g_shared; }

}  // namespace vz::platform
