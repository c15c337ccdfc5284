/*
 * Queues events from callers and posts them in batches from a worker thread. The queue, the
 * counters and stopping_ are guarded by mutex_, and wake_ signals new events or a stop. The worker
 * holds the lock except while waiting or building and sending a request. A failed batch returns to
 * the queue and is tried again after a delay; a stop ends the loop without sending what is left.
 */
#include "platform/services/AnalyticsUploader.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/Log.h"
#include "platform/jobs/WorkerThread.h"
#include "platform/net/HttpSession.h"

namespace vz::platform {
namespace {

const char* kTag = "AnalyticsUploader: ";

}  // namespace

bool AnalyticsUploader::usableEndpoint(const std::string& url) {
    const std::string origin = HttpSession::originOf(url);
    // rfind with position 0 tests for a prefix only.
    if (origin.rfind("http://", 0) == 0 || origin.rfind("https://", 0) == 0) return true;
    Log::warning(std::string(kTag) + "the analytics endpoint is not an http(s) address; nothing is sent");
    return false;
}

AnalyticsUploader::AnalyticsUploader(std::string endpoint, std::string appVersion, Options options)
    : endpoint_(std::move(endpoint)), appVersion_(std::move(appVersion)), options_(options) {
    // Created in the constructor body, when the members that run() reads through `this` are
    // already initialised.
    worker_ = std::make_unique<WorkerThread>([this](const std::atomic<bool>& cancel) { run(cancel); });
}

AnalyticsUploader::~AnalyticsUploader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the worker can't miss the notification between testing its
        // condition and going to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.reset();  // cancels a POST in flight and joins
}

void AnalyticsUploader::enqueue(const std::string& eventName, int64_t epochSeconds) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A full queue loses its oldest event to make room, so callers never wait for space.
        if (queue_.size() >= options_.maxQueued) {
            queue_.pop_front();
            ++dropped_;
        }
        queue_.push_back({eventName, epochSeconds});
    }
    wake_.notify_one();
}

size_t AnalyticsUploader::queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void AnalyticsUploader::run(const std::atomic<bool>& cancel) {
    using Clock = std::chrono::steady_clock;
    HttpOptions http;
    http.totalTimeoutSec = 30;
    HttpSession session(http);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // Checked after each wait, because a stop takes priority over events still queued.
        if (stopping_) return;
        // A little longer for more events, unless a batch is full already.
        const auto until = Clock::now() + std::chrono::duration<double>(options_.batchDelaySec);
        wake_.wait_until(lock, until, [&] { return stopping_ || queue_.size() >= options_.maxBatch; });
        if (stopping_) return;
        std::vector<Event> batch;
        while (!queue_.empty() && batch.size() < options_.maxBatch) {
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        // Unlocked so that enqueue doesn't block during the request. `batch` belongs to this
        // thread alone.
        lock.unlock();
        nlohmann::json events = nlohmann::json::array();
        for (const Event& e : batch) events.push_back({{"t", e.t}, {"event", e.name}});
        const std::string body =
            nlohmann::json{{"app", "Vesmira"}, {"version", appVersion_}, {"events", events}}.dump();
        const HttpResponse r = session.post(endpoint_, body, "application/json", &cancel);
        lock.lock();
        if (r.succeeded()) {
            // Counts events, while failed_ counts requests.
            sent_ += static_cast<int64_t>(batch.size());
            continue;
        }
        // On a stop or a cancelled request the batch is discarded rather than queued again.
        if (stopping_ || r.outcome == HttpOutcome::Cancelled) return;
        ++failed_;
        Log::warning(std::string(kTag) + "POST failed (" + r.error + "); retrying later");
        // Back to the front, within the bound: the newest events win when both do not fit.
        for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
            if (queue_.size() >= options_.maxQueued) {
                ++dropped_;
                continue;
            }
            queue_.push_front(std::move(*it));
        }
        // Only a stop cuts this delay short; new events just collect in the queue until the next
        // attempt.
        wake_.wait_for(lock, std::chrono::duration<double>(options_.retryDelaySec),
                       [&] { return stopping_; });
        if (stopping_) return;
    }
}

}  // namespace vz::platform
