// What HttpSession does the same over libcurl and over the browser's fetch: the calls, and the
// rule that a redirect is followed only while it stays on the origin asked for. Each backend
// brings its own performOnce() (HttpSession.cpp, web/HttpSession.cpp).
#include <string>

#include "platform/core/Log.h"
#include "platform/net/HttpSession.h"
#include "platform/net/TransferDeadline.h"

namespace vz::platform {

HttpResponse HttpSession::get(const std::string& url, const DataFn& onData, const ProgressFn& onProgress,
                              const std::atomic<bool>* cancel, int64_t expectedBytes) {
    Transfer t;
    t.onData = &onData;
    t.onProgress = &onProgress;
    t.cancel = cancel;
    t.expectedBytes = expectedBytes;
    return perform(url, false, t);
}

double HttpSession::totalTimeoutFor(const HttpOptions& options, int64_t expectedBytes) {
    return TransferDeadline::secondsFor(options, expectedBytes);
}

HttpResponse HttpSession::head(const std::string& url, const std::atomic<bool>* cancel) {
    Transfer t;
    t.cancel = cancel;
    return perform(url, true, t);
}

HttpResponse HttpSession::post(const std::string& url, const std::string& body,
                               const std::string& contentType, const std::atomic<bool>* cancel) {
    Transfer t;
    t.cancel = cancel;
    t.postBody = &body;
    t.postType = &contentType;
    std::string redirect;
    HttpResponse r = performOnce(url, false, t, redirect);
    if (r.outcome == HttpOutcome::Success &&
        (r.statusCode < 200 || r.statusCode > 299 || !redirect.empty())) {
        r.outcome = HttpOutcome::HttpError;
        r.error = "HTTP " + std::to_string(r.statusCode) + " (redirects are not followed for a POST)";
    }
    return r;
}

HttpResponse HttpSession::perform(const std::string& url, bool headOnly, Transfer& t) {
    const std::string origin = originOf(url);
    std::string current = url;
    for (int hop = 0;; ++hop) {
        std::string redirect;
        HttpResponse r = performOnce(current, headOnly, t, redirect);
        const bool redirectAnswer = r.statusCode >= 300 && r.statusCode <= 399;
        if (r.outcome != HttpOutcome::Success || (!redirectAnswer && redirect.empty())) return r;
        r.outcome = HttpOutcome::HttpError;
        // The browser follows redirects itself and shows only where they ended.
        const std::string status = redirectAnswer ? "HTTP " + std::to_string(r.statusCode) + ": " : "";
        if (redirect.empty()) {
            r.error = "HTTP " + std::to_string(r.statusCode) + " without a usable Location";
        } else if (origin.empty() || originOf(redirect) != origin) {
            r.error = status + "a redirect to " + redirect.substr(0, 200) + " leaves " + origin + "; refused";
            Log::warning("HttpSession: " + current + ": " + r.error);
        } else if (hop >= options_.maxRedirects) {
            r.error = "more than " + std::to_string(options_.maxRedirects) + " redirects";
        } else {
            current = redirect;
            continue;
        }
        return r;
    }
}

}  // namespace vz::platform
