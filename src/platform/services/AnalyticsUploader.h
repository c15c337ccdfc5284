#pragma once
// Sends analytics events to an HTTP(S) endpoint in the background: enqueue() only takes a short
// lock (it never waits for the network, so a frame is never held up), a worker thread POSTs them
// in batches as JSON. The queue is bounded: when the endpoint is down or slow, the oldest events
// are dropped (and counted) rather than memory growing. Only the event names, their times and the
// app's name and version are sent; nothing that identifies the user or the device.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace vz::platform {

class WorkerThread;

class AnalyticsUploader {
public:
    struct Options {
        size_t maxQueued = 1000;
        size_t maxBatch = 50;
        double batchDelaySec = 2.0;   // a batch waits this long for more events
        double retryDelaySec = 30.0;  // after a failed POST
    };

    // False (and a log line) when `url` is not an http or https address.
    static bool usableEndpoint(const std::string& url);

    AnalyticsUploader(std::string endpoint, std::string appVersion, Options options);
    explicit AnalyticsUploader(std::string endpoint, std::string appVersion)
        : AnalyticsUploader(std::move(endpoint), std::move(appVersion), Options{}) {}
    // Stops the worker (a POST in flight is cancelled); what is still queued is not sent.
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    void enqueue(const std::string& eventName, int64_t epochSeconds);

    size_t queued() const;
    int64_t sentCount() const { return sent_.load(); }
    int64_t droppedCount() const { return dropped_.load(); }
    int64_t failedPosts() const { return failed_.load(); }

private:
    struct Event {
        std::string name;
        int64_t t;
    };
    void run(const std::atomic<bool>& cancel);

    const std::string endpoint_;
    const std::string appVersion_;
    const Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Event> queue_;
    bool stopping_ = false;
    std::atomic<int64_t> sent_{0}, dropped_{0}, failed_{0};
    std::unique_ptr<WorkerThread> worker_;  // last: stopped before the fields above go
};

}  // namespace vz::platform
