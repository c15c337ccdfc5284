#pragma once
// Blocking HTTP GET/HEAD/POST over libcurl (fetch in the browser), for worker threads only. One
// session reuses its connections across calls (many small files from one server). Not
// thread-safe: one session per thread. Only http and https URLs are fetched; a redirect is
// followed only when it stays on the scheme, host and port of the address asked for (anything
// else is an HttpError); https always verifies the peer certificate and the host name.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/net/HttpOptions.h"
#include "platform/net/HttpResponse.h"

namespace vz::platform {

class HttpSession {
public:
    // Body bytes of a 2xx response, in order. Return false to stop the transfer (SinkError).
    using DataFn = std::function<bool(const char* data, size_t size)>;
    // Bytes received so far and the expected total (-1 while unknown).
    using ProgressFn = std::function<void(int64_t received, int64_t total)>;

    explicit HttpSession(HttpOptions options = {});
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // GET `url`. Error and redirect bodies are never passed to onData. `cancel` (may be null) is
    // checked at least every 50 ms. `expectedBytes` (when known, else -1) scales the whole
    // transfer's time limit unless the options fix one.
    HttpResponse get(const std::string& url, const DataFn& onData, const ProgressFn& onProgress = {},
                     const std::atomic<bool>* cancel = nullptr, int64_t expectedBytes = -1);
    // The time limit of a whole transfer of `expectedBytes` (-1: unknown) under `options`, in
    // seconds (TransferDeadline).
    static double totalTimeoutFor(const HttpOptions& options, int64_t expectedBytes);
    // "scheme://host:port" of `url`, lower case with the default port filled in; empty when
    // `url` does not parse.
    static std::string originOf(const std::string& url);
    // HEAD `url`: status only.
    HttpResponse head(const std::string& url, const std::atomic<bool>* cancel = nullptr);
    // POST `body` to `url`; the response body is dropped. Redirects are not followed (a POST
    // goes where it was addressed or nowhere).
    HttpResponse post(const std::string& url, const std::string& body, const std::string& contentType,
                      const std::atomic<bool>* cancel = nullptr);

    const HttpOptions& options() const { return options_; }

private:
    // One call: what the caller asked for and what the backend counted of it.
    struct Transfer {
        const std::string* postBody = nullptr;  // a POST's body; null for GET and HEAD
        const std::string* postType = nullptr;
        const DataFn* onData = nullptr;
        const ProgressFn* onProgress = nullptr;
        const std::atomic<bool>* cancel = nullptr;
        int64_t expectedBytes = -1;
        int64_t received = 0;
        bool sinkStopped = false;
        void* handle = nullptr;  // the backend's own handle of the response being received

        bool cancelled() const { return cancel && cancel->load(std::memory_order_acquire); }
    };
    // Follows the redirects performOnce() reports while they stay on the origin asked for.
    HttpResponse perform(const std::string& url, bool headOnly, Transfer& transfer);
    // One request, the backend's own. `redirect` gets where a redirect leads: a 3xx answer's
    // Location, or the address of an answer the backend reached after leaving the origin.
    HttpResponse performOnce(const std::string& url, bool headOnly, Transfer& transfer,
                             std::string& redirect);

    HttpOptions options_;
    void* multi_ = nullptr;  // CURLM*
    void* easy_ = nullptr;   // CURL*
};

}  // namespace vz::platform
