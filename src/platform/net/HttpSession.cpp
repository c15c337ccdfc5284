#include "platform/net/HttpSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

namespace vz::platform {
namespace {

// Sessions are created on several worker threads, and call_once keeps the global set-up to a
// single run that the others wait for.
void ensureCurlGlobal() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The longest wait between two looks at the cancel flag while the connection is idle.
constexpr int kPollMs = 50;

}  // namespace

HttpSession::HttpSession(HttpOptions options) : options_(std::move(options)) {
    ensureCurlGlobal();
    // Either handle may come back null; performOnce() checks for that and reports it as an error.
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
}

HttpSession::~HttpSession() {
    // The easy handle goes first: libcurl wants its easy handles cleaned up before the multi
    // handle they were used with.
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Reduces an address to lower-case scheme, host and port for comparison. The default port is
// filled in, so an https address without a port equals one with 443. An address that cannot be
// parsed gives an empty string, which perform() treats as a reason to refuse a redirect.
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
    // The chain above may stop halfway; curl_free() accepts the pointers that are still null.
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return origin;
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
    curl_write_callback write = [](char* data, size_t size, size_t count, void* user) -> size_t {
        auto* tr = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (tr->cancelled()) return 0;
        long code = 0;
        curl_easy_getinfo(static_cast<CURL*>(tr->handle), CURLINFO_RESPONSE_CODE, &code);
        if (code >= 300 && code < 400) return n;  // a redirect's own body: not the content
        if (tr->onData && *tr->onData && !(*tr->onData)(data, n)) {
            tr->sinkStopped = true;
            return 0;
        }
        tr->received += static_cast<int64_t>(n);
        return n;
    };
    curl_xferinfo_callback progress = [](void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t,
                                         curl_off_t) -> int {
        auto* tr = static_cast<Transfer*>(user);
        if (tr->cancelled()) return 1;
        if (tr->onProgress && *tr->onProgress) {
            (*tr->onProgress)(static_cast<int64_t>(dlnow), dltotal > 0 ? static_cast<int64_t>(dltotal) : -1);
        }
        return 0;
    };
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, write);
    t.handle = e;
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, progress);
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
