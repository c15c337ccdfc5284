#include "platform/net/HttpSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/net/TransferDeadline.h"

namespace vz::platform {
namespace {

void ensureCurlGlobal() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr int kPollMs = 50;

}  // namespace

struct HttpSession::Transfer {
    void* easy = nullptr;                   // CURL*, to read the status of the response being received
    const std::string* postBody = nullptr;  // a POST's body; null for GET and HEAD
    const std::string* postType = nullptr;
    const DataFn* onData = nullptr;
    const ProgressFn* onProgress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    int64_t received = 0;
    int64_t expectedBytes = -1;
    bool sinkStopped = false;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_acquire); }

    static size_t write(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->cancelled()) return 0;
        long status = 0;
        curl_easy_getinfo(static_cast<CURL*>(t->easy), CURLINFO_RESPONSE_CODE, &status);
        if (status >= 300 && status < 400) return n;  // a redirect's own body: not the content
        if (t->onData && *t->onData && !(*t->onData)(data, n)) {
            t->sinkStopped = true;
            return 0;
        }
        t->received += static_cast<int64_t>(n);
        return n;
    }

    static int progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        if (t->cancelled()) return 1;
        if (t->onProgress && *t->onProgress) {
            (*t->onProgress)(static_cast<int64_t>(dlnow), dltotal > 0 ? static_cast<int64_t>(dltotal) : -1);
        }
        return 0;
    }
};

HttpSession::HttpSession(HttpOptions options) : options_(std::move(options)) {
    ensureCurlGlobal();
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
}

HttpSession::~HttpSession() {
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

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

std::string HttpSession::originOf(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return {};
    std::string origin;
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        origin = std::string(scheme) + "://" + host + ":" + port;
        for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return origin;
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
    if (r.outcome == HttpOutcome::Success && (r.statusCode < 200 || r.statusCode > 299)) {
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
        if (r.outcome != HttpOutcome::Success || r.statusCode < 300 || r.statusCode > 399) return r;
        r.outcome = HttpOutcome::HttpError;
        if (redirect.empty()) {
            r.error = "HTTP " + std::to_string(r.statusCode) + " without a usable Location";
        } else if (origin.empty() || originOf(redirect) != origin) {
            r.error = "HTTP " + std::to_string(r.statusCode) + ": a redirect to " + redirect.substr(0, 200) +
                      " leaves " + origin + "; refused";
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

HttpResponse HttpSession::performOnce(const std::string& url, bool headOnly, Transfer& t,
                                      std::string& redirect) {
    HttpResponse r;
    if (!easy_ || !multi_) {
        r.error = "libcurl could not be initialised";
        return r;
    }
    CURL* e = static_cast<CURL*>(easy_);
    CURLM* m = static_cast<CURLM*>(multi_);
    char errbuf[CURL_ERROR_SIZE] = {0};

    // Reset keeps live connections and the DNS cache, so a session reuses them.
    curl_easy_reset(e);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed by perform(), which checks where they lead first.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(e, CURLOPT_USERAGENT, options_.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutSec * 1000.0));
    if (options_.minBytesPerSec > 0 && options_.rateWindowSec > 0) {
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options_.minBytesPerSec));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::ceil(options_.rateWindowSec)));
    }
    if (const double total = totalTimeoutFor(options_, t.expectedBytes); total > 0) {
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min(total, 1e9) * 1000.0));
    }
    if (headOnly) curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    struct curl_slist* headers = nullptr;
    if (t.postBody) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.postBody->data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody->size()));
        const std::string type = "Content-Type: " + *t.postType;
        headers = curl_slist_append(headers, type.c_str());
        headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    }
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write);
    t.easy = e;
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);

    CURLcode result = CURLE_OK;
    bool cancelled = false;
    if (curl_multi_add_handle(m, e) != CURLM_OK) {
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(headers);
        r.error = "libcurl refused the transfer";
        return r;
    }
    int running = 1;
    while (running) {
        if (curl_multi_perform(m, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (!running) break;
        if (t.cancelled()) {
            cancelled = true;
            break;
        }
        curl_multi_poll(m, nullptr, 0, kPollMs, nullptr);
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) result = msg->data.result;
    }
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400) {
        char* location = nullptr;
        if (curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            redirect = location;
    }
    curl_multi_remove_handle(m, e);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, nullptr);  // errbuf dies with this call
    if (headers) {
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(headers);
    }

    r.statusCode = status;
    r.bytesReceived = t.received;
    if (cancelled || t.cancelled() || result == CURLE_ABORTED_BY_CALLBACK) {
        r.outcome = HttpOutcome::Cancelled;
        r.error = "cancelled";
    } else if (result == CURLE_WRITE_ERROR && t.sinkStopped) {
        r.outcome = HttpOutcome::SinkError;
        r.error = "the receiver stopped the transfer";
    } else if (result == CURLE_HTTP_RETURNED_ERROR) {
        r.outcome = HttpOutcome::HttpError;
        r.error = "HTTP " + std::to_string(status);
    } else if (result != CURLE_OK) {
        r.outcome = HttpOutcome::NetworkError;
        r.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(result));
    } else if (status < 200 || status > 399) {
        // A redirect counts as answered here; perform() decides whether it is followed.
        r.outcome = HttpOutcome::HttpError;
        r.error = "HTTP " + std::to_string(status);
    } else {
        r.outcome = HttpOutcome::Success;
    }
    return r;
}

}  // namespace vz::platform
