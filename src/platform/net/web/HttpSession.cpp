// HttpSession in the browser: fetch() runs on the page's main thread (HttpFetch.js); the calling
// worker thread waits for the response here and hands its body to the caller chunk by chunk, with
// the native session's limits, redirect rule and cancel. The browser itself follows redirects; a
// response that ended on another origin is refused before any of its body is handed over.
#include "platform/net/HttpSession.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/Log.h"

namespace vz::platform {
namespace {

constexpr int kPollMs = 50;

struct Pending {
    std::mutex m;
    std::condition_variable cv;
    bool headed = false, done = false;
    long status = 0;
    int64_t length = -1;
    std::string finalUrl, error;
    std::deque<std::vector<char>> chunks;
    bool stop = false;  // the worker wants no more of the body
    // Kept alive until the main thread has read them.
    std::string url, method, body, contentType;
};

std::mutex g_liveMutex;
std::map<int, std::shared_ptr<Pending>> g_live;
int g_nextId = 1;

std::shared_ptr<Pending> find(int id) {
    std::lock_guard<std::mutex> lock(g_liveMutex);
    auto it = g_live.find(id);
    return it == g_live.end() ? nullptr : it->second;
}

}  // namespace
}  // namespace vz::platform

using vz::platform::find;

extern "C" {
// Called by HttpFetch.js on the main thread. Each returns whether the body is still wanted.
EMSCRIPTEN_KEEPALIVE int vz_fetch_head(int id, int status, double length, const char* finalUrl) {
    auto p = find(id);
    if (!p) return 0;
    std::lock_guard<std::mutex> lock(p->m);
    p->headed = true;
    p->status = status;
    p->length = length >= 0 ? static_cast<int64_t>(length) : -1;
    p->finalUrl = finalUrl ? finalUrl : "";
    p->cv.notify_all();
    return !p->stop;
}

EMSCRIPTEN_KEEPALIVE int vz_fetch_data(int id, const char* data, int size) {
    auto p = find(id);
    if (!p) return 0;
    std::lock_guard<std::mutex> lock(p->m);
    if (p->stop) return 0;
    p->chunks.emplace_back(data, data + size);
    p->cv.notify_all();
    return 1;
}

EMSCRIPTEN_KEEPALIVE void vz_fetch_done(int id, const char* error) {
    auto p = find(id);
    if (!p) return;
    {
        std::lock_guard<std::mutex> lock(p->m);
        p->done = true;
        if (error) p->error = error;
        p->cv.notify_all();
    }
    std::lock_guard<std::mutex> lock(vz::platform::g_liveMutex);
    vz::platform::g_live.erase(id);
}
}

namespace vz::platform {

namespace {

// "scheme://host:port" in lower case, default port filled in; null when not http(s).
// clang-format off
EM_JS(char*, vzOriginOf, (const char* url), {
    try {
        var u = new URL(UTF8ToString(url));
        if (u.protocol !== 'http:' && u.protocol !== 'https:') return 0;
        var port = u.port || (u.protocol === 'https:' ? '443' : '80');
        return allocateUTF8((u.protocol + '//' + u.hostname + ':' + port).toLowerCase());
    } catch (e) {
        return 0;
    }
});
// clang-format on

void startOnMain(int id) {
    auto p = find(id);
    if (!p) return;
    MAIN_THREAD_EM_ASM(
        {
            Module['vzFetch'].start($0, UTF8ToString($1), UTF8ToString($2), UTF8ToString($3),
                                    UTF8ToString($4));
        },
        id, p->url.c_str(), p->method.c_str(), p->body.c_str(), p->contentType.c_str());
}

void abortOnMain(int id) {
    MAIN_THREAD_ASYNC_EM_ASM({ Module['vzFetch'].abort($0); }, id);
}

}  // namespace

HttpSession::HttpSession(HttpOptions options) : options_(std::move(options)) {}

HttpSession::~HttpSession() = default;

std::string HttpSession::originOf(const std::string& url) {
    // The browser's own URL parser, which is also what fetch() goes by.
    char* origin = vzOriginOf(url.c_str());
    if (!origin) return {};
    std::string out(origin);
    free(origin);
    return out;
}

HttpResponse HttpSession::performOnce(const std::string& url, bool headOnly, Transfer& t,
                                      std::string& redirect) {
    using Clock = std::chrono::steady_clock;
    HttpResponse r;
    if (emscripten_is_main_runtime_thread()) {
        // Waiting here would stop the page: the response is delivered by this very thread.
        r.error = "HTTP on the page's main thread";
        Log::error("HttpSession: " + url + ": " + r.error);
        return r;
    }
    const std::string origin = originOf(url);
    if (origin.empty()) {
        r.error = "not an http or https address";
        return r;
    }
    auto p = std::make_shared<Pending>();
    p->url = url;
    p->method = headOnly ? "HEAD" : t.postBody ? "POST" : "GET";
    if (t.postBody) p->body = *t.postBody, p->contentType = *t.postType;
    int id;
    {
        std::lock_guard<std::mutex> lock(g_liveMutex);
        id = g_nextId++;
        g_live[id] = p;
    }
    startOnMain(id);

    const auto start = Clock::now();
    const double total = totalTimeoutFor(options_, t.expectedBytes);
    const bool rateLimited = options_.minBytesPerSec > 0 && options_.rateWindowSec > 0;
    // The browser shows no connect step of its own: the answer must start within the connect
    // time and one rate window.
    const double headLimit = options_.connectTimeoutSec + (rateLimited ? options_.rateWindowSec : 0.0);
    auto windowStart = start;
    int64_t windowBytes = 0;
    bool cancelled = false, sinkStopped = false, redirected = false;
    std::string timeout;

    std::unique_lock<std::mutex> lock(p->m);
    for (;;) {
        p->cv.wait_for(lock, std::chrono::milliseconds(kPollMs),
                       [&] { return p->done || !p->chunks.empty() || (p->headed && r.statusCode == 0); });
        if (p->headed && r.statusCode == 0) {
            r.statusCode = p->status;
            if (p->finalUrl != url && !p->finalUrl.empty() && originOf(p->finalUrl) != origin) {
                redirected = true;
                redirect = p->finalUrl;
                p->stop = true;
            } else if (p->status < 200 || p->status > 299) {
                p->stop = true;  // error and redirect bodies are never handed over
            }
        }
        while (!p->chunks.empty()) {
            std::vector<char> chunk = std::move(p->chunks.front());
            p->chunks.pop_front();
            if (p->stop) continue;
            lock.unlock();
            bool ok = !(t.onData && *t.onData) || (*t.onData)(chunk.data(), chunk.size());
            if (ok) {
                r.bytesReceived += static_cast<int64_t>(chunk.size());
                windowBytes += static_cast<int64_t>(chunk.size());
                if (t.onProgress && *t.onProgress) (*t.onProgress)(r.bytesReceived, p->length);
            }
            lock.lock();
            if (!ok) {
                sinkStopped = true;
                p->stop = true;
            }
        }
        if (p->done) break;
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (t.cancelled()) {
            cancelled = true;
        } else if (total > 0 && elapsed > total) {
            timeout = "the transfer took longer than " + std::to_string(static_cast<int>(total)) + " s";
        } else if (!p->headed && elapsed > headLimit) {
            timeout = "no answer within " + std::to_string(static_cast<int>(headLimit)) + " s";
        } else if (p->headed && rateLimited) {
            const double window = std::chrono::duration<double>(now - windowStart).count();
            if (window >= options_.rateWindowSec) {
                if (static_cast<double>(windowBytes) < static_cast<double>(options_.minBytesPerSec) * window)
                    timeout = "slower than " + std::to_string(options_.minBytesPerSec) + " bytes/s for " +
                              std::to_string(static_cast<int>(options_.rateWindowSec)) + " s";
                windowStart = now;
                windowBytes = 0;
            }
        }
        if (cancelled || !timeout.empty() || sinkStopped) {
            p->stop = true;
            lock.unlock();
            abortOnMain(id);
            lock.lock();
            break;
        }
    }
    const std::string fetchError = p->error;
    const bool gotHead = p->headed;
    lock.unlock();
    {
        // A late callback of an abandoned transfer finds nothing.
        std::lock_guard<std::mutex> liveLock(g_liveMutex);
        g_live.erase(id);
    }

    if (cancelled || t.cancelled()) {
        r.outcome = HttpOutcome::Cancelled;
        r.error = "cancelled";
    } else if (sinkStopped) {
        r.outcome = HttpOutcome::SinkError;
        r.error = "the receiver stopped the transfer";
    } else if (!timeout.empty()) {
        r.outcome = HttpOutcome::NetworkError;
        r.error = timeout;
    } else if (redirected) {
        r.outcome = HttpOutcome::Success;  // perform() refuses it, naming where it went
    } else if (!gotHead) {
        r.outcome = HttpOutcome::NetworkError;
        r.error = fetchError.empty() ? "no response" : fetchError;
    } else if (r.statusCode < 200 || r.statusCode > 399) {
        r.outcome = HttpOutcome::HttpError;
        r.error = "HTTP " + std::to_string(r.statusCode);
    } else if (!fetchError.empty()) {
        r.outcome = HttpOutcome::NetworkError;  // cut mid-body
        r.error = fetchError;
    } else {
        r.outcome = HttpOutcome::Success;
    }
    return r;
}

}  // namespace vz::platform
