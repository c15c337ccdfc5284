#pragma once
// Blocking HTTP GET/HEAD over libcurl, for worker threads only. One session reuses its
// connections across calls (many small files from one server). Not thread-safe: one session
// per thread. Only http and https URLs are followed, redirects included; https always verifies
// the peer certificate and the host name.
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

    // GET `url`. Error bodies (status >= 400) are never passed to onData. `cancel` (may be
    // null) is checked at least every 50 ms.
    HttpResponse get(const std::string& url, const DataFn& onData, const ProgressFn& onProgress = {},
                     const std::atomic<bool>* cancel = nullptr);
    // HEAD `url`: status only.
    HttpResponse head(const std::string& url, const std::atomic<bool>* cancel = nullptr);

    const HttpOptions& options() const { return options_; }

private:
    struct Transfer;
    HttpResponse perform(const std::string& url, bool headOnly, Transfer& transfer);

    HttpOptions options_;
    void* multi_ = nullptr;  // CURLM*
    void* easy_ = nullptr;   // CURL*
};

}  // namespace vz::platform
