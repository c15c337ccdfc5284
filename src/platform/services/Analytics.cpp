/*
 * Records each event in memory, in the log and in a local file with one JSON object per line, then
 * hands it to the uploader if one exists. State is global to the process, and setEndpoint alone
 * creates or removes the uploader.
 */
#include "platform/services/Analytics.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/net/HttpSession.h"
#include "platform/services/AnalyticsUploader.h"

namespace vz::platform {
namespace {
bool g_init = false;
std::string g_key;
std::vector<std::string> g_sent;
std::unique_ptr<AnalyticsUploader> g_uploader;

// Quotes and backslashes are escaped and control characters dropped, so a line break in a name
// can't split the record over two lines.
std::string jsonEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '"' || c == '\\') o += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        o += c;
    }
    return o;
}
}  // namespace

void Analytics::initialize(const std::string& appKey, bool, bool verboseLogging, bool) {
    g_key = appKey;
    g_init = true;
    if (verboseLogging)
        Log::info(std::string("analytics started") + (appKey.empty() ? " without a key" : ""));
}

bool Analytics::initialized() { return g_init; }

void Analytics::send(const std::string& eventName) {
    g_sent.push_back(eventName);
    Log::info("analytics event " + eventName);
    const std::string path = Paths::join(Paths::dataDir(), "analytics.jsonl");
    // If the file can't be opened, the event is still kept in memory and queued for upload.
    if (FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fprintf(f, "{\"t\":%lld,\"event\":\"%s\"}\n", static_cast<long long>(std::time(nullptr)),
                     jsonEscape(eventName).c_str());
        std::fclose(f);
    }
    if (g_uploader) g_uploader->enqueue(eventName, static_cast<int64_t>(std::time(nullptr)));
}

void Analytics::setEndpoint(const std::string& url, const std::string& appVersion) {
    // Done before the new address is checked, so the old worker has been joined even when no new
    // one follows.
    g_uploader.reset();
    if (url.empty() || !AnalyticsUploader::usableEndpoint(url)) return;
    g_uploader = std::make_unique<AnalyticsUploader>(url, appVersion);
    Log::info("analytics events also go to " + HttpSession::originOf(url));
}

bool Analytics::uploading() { return static_cast<bool>(g_uploader); }

const std::vector<std::string>& Analytics::sent() { return g_sent; }
void Analytics::clearForTests() { g_sent.clear(); }

}  // namespace vz::platform
