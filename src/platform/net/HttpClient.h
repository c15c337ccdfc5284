#pragma once
// Starts HTTP transfers on worker threads. Each call returns a handle to poll once per frame
// (isDone, progress, then the result). Main thread.
//
//   auto req = http.getText(base + "android.ver");
//   co_await WaitUntil{[&] { return req->isDone(); }};
//   if (req->succeeded()) use(req->text()); else if (auto o = req->outcome(); !o) log(o.failure().cause);
#include <memory>
#include <string>

#include "platform/net/HttpOptions.h"
#include "platform/net/HttpRequest.h"

namespace vz::platform {

class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {}) : options_(std::move(options)) {}

    // GET a text body (capped at options().maxTextBytes).
    std::unique_ptr<HttpRequest> getText(const std::string& url) const;
    // GET into `filePath`; the file appears (atomically) only when the body is complete.
    std::unique_ptr<HttpRequest> downloadToFile(const std::string& url, const std::string& filePath) const;
    // GET and hand each piece of the body to `consumer` on the worker thread.
    std::unique_ptr<HttpRequest> stream(const std::string& url, HttpRequest::StreamConsumer consumer) const;
    // HEAD `url`: done with response().gotResponse() true when the server answered at all.
    std::unique_ptr<HttpRequest> checkReachable(const std::string& url) const;

    const HttpOptions& options() const { return options_; }
    void setOptions(HttpOptions options) { options_ = std::move(options); }

private:
    HttpOptions options_;
};

}  // namespace vz::platform
