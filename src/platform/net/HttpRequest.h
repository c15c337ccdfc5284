#pragma once
// A handle on one HTTP transfer running on its own worker thread. Made by HttpClient; polled
// by the main thread once per frame. Destroying the handle cancels the transfer and waits for
// the worker (at most a few tens of milliseconds).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/jobs/WorkerThread.h"
#include "platform/net/HttpOptions.h"
#include "platform/net/HttpResponse.h"

namespace vz::platform {

class HttpRequest {
public:
    // Receives a streamed body on the worker thread; return false to stop.
    using StreamConsumer = std::function<bool(const char* data, size_t size)>;

    enum class Kind { Text, File, Stream, Head };

    HttpRequest(const HttpOptions& options, Kind kind, std::string url, std::string filePath,
                StreamConsumer consumer);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool isDone() const { return worker_ && worker_->isDone(); }
    // Fraction of the body received, 0..1 (0 while the size is unknown, 1 once done).
    float progress() const;
    int64_t bytesReceived() const { return received_.load(std::memory_order_relaxed); }
    // -1 while the server has not said.
    int64_t bytesTotal() const { return total_.load(std::memory_order_relaxed); }
    // Asks the worker to stop; the request then ends as Cancelled (unless it already ended).
    void cancel();

    const std::string& url() const { return url_; }
    // The rest is valid once isDone() is true.
    const HttpResponse& response() const { return response_; }
    bool succeeded() const { return isDone() && response_.succeeded(); }
    // Done, or why not (see HttpResponse::result); its cause names the address.
    Result<void> outcome() const { return response_.result(url_); }
    long statusCode() const { return response_.statusCode; }
    // Body of a text request (empty unless it succeeded).
    const std::string& text() const { return text_; }
    // Destination of a file download; the file exists only after a successful download.
    const std::string& filePath() const { return filePath_; }

private:
    void run(const std::atomic<bool>& cancel);
    HttpResponse downloadFile(class HttpSession& session, const std::atomic<bool>& cancel);

    HttpOptions options_;
    Kind kind_;
    std::string url_;
    std::string filePath_;
    StreamConsumer consumer_;
    std::atomic<int64_t> received_{0};
    std::atomic<int64_t> total_{-1};
    HttpResponse response_;  // written by the worker before it is done
    std::string text_;
    std::unique_ptr<WorkerThread> worker_;  // last: joined before the fields above go
};

}  // namespace vz::platform
