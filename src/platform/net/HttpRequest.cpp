/*
 * Runs one HTTP transfer on a worker thread and keeps its result for the main thread to poll.
 * run() opens a session of its own, picks the call by kind and stores the response at the end; a
 * file download goes through downloadFile(). While it runs, only the two atomic counters and the
 * cancel flag are meant to cross between threads; the response and text are to be read once
 * isDone() is true.
 */
#include "platform/net/HttpRequest.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/net/HttpSession.h"

namespace vz::platform {

HttpRequest::HttpRequest(const HttpOptions& options, Kind kind, std::string url, std::string filePath,
                         StreamConsumer consumer)
    : options_(options),
      kind_(kind),
      url_(std::move(url)),
      filePath_(std::move(filePath)),
      consumer_(std::move(consumer)) {
    // Created in the body, after the members are initialised, because run() may begin reading them
    // at once.
    worker_ = std::make_unique<WorkerThread>([this](const std::atomic<bool>& cancel) { run(cancel); });
}

HttpRequest::~HttpRequest() { worker_.reset(); }

float HttpRequest::progress() const {
    if (isDone()) return 1.0f;
    const int64_t total = bytesTotal();
    if (total <= 0) return 0.0f;
    const double f = static_cast<double>(bytesReceived()) / static_cast<double>(total);
    // 300 of 1200 bytes gives 0.25; the clamp holds the result within 0 to 1 whatever the two
    // counters say.
    return static_cast<float>(f < 0 ? 0 : f > 1 ? 1 : f);
}

void HttpRequest::cancel() {
    if (worker_) worker_->requestCancel();
}

void HttpRequest::run(const std::atomic<bool>& cancel) {
    HttpSession session(options_);
    auto onProgress = [this](int64_t received, int64_t total) {
        received_.store(received, std::memory_order_relaxed);
        // An unknown total arrives as -1 and is not stored, so it cannot wipe out a size already
        // reported.
        if (total > 0) total_.store(total, std::memory_order_relaxed);
    };
    HttpResponse r;
    switch (kind_) {
        case Kind::Text: {
            std::string body;
            const int64_t cap = options_.maxTextBytes;
            r = session.get(
                url_,
                [&](const char* data, size_t n) {
                    // Checked before appending, so the body never outgrows the cap: with a cap of
                    // 100 and 90 bytes held, a piece of 10 fits and one of 20 ends the transfer. A
                    // cap of 0 or less means no limit.
                    if (cap > 0 && static_cast<int64_t>(body.size() + n) > cap) return false;
                    body.append(data, n);
                    return true;
                },
                onProgress, &cancel);
            if (r.outcome == HttpOutcome::SinkError)
                r.error = "response larger than " + std::to_string(cap) + " bytes";
            if (r.succeeded()) text_ = std::move(body);
            break;
        }
        case Kind::File:
            r = downloadFile(session, cancel);
            break;
        case Kind::Stream:
            r = session.get(url_, consumer_, onProgress, &cancel);
            break;
        case Kind::Head:
            r = session.head(url_, &cancel);
            break;
    }
    // A cancelled transfer is what the caller asked for, so it is not logged.
    if (!r.succeeded() && r.outcome != HttpOutcome::Cancelled) {
        Log::warning("HttpRequest: GET " + url_ + " failed: " + toString(r.outcome) + ": " + r.error);
    }
    response_ = std::move(r);
}

// The body goes to "<path>.part" and is renamed over `path` only when complete, so `path`
// never holds a partial file.
HttpResponse HttpRequest::downloadFile(HttpSession& session, const std::atomic<bool>& cancel) {
    const std::string part = filePath_ + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) {
        HttpResponse r;
        r.outcome = HttpOutcome::SinkError;
        r.error = "cannot write " + part;
        return r;
    }
    bool writeFailed = false;
    HttpResponse r = session.get(
        url_,
        [&](const char* data, size_t n) {
            if (std::fwrite(data, 1, n, f) != n) {
                writeFailed = true;
                return false;
            }
            return true;
        },
        [this](int64_t received, int64_t total) {
            received_.store(received, std::memory_order_relaxed);
            if (total > 0) total_.store(total, std::memory_order_relaxed);
        },
        &cancel);
    // fclose() flushes buffered data, so a full disk may show up only here. The file must also be
    // closed before the rename, which Windows refuses for a file opened this way.
    if (std::fclose(f) != 0) writeFailed = true;
    std::error_code ec;
    // The network side succeeded but the file is incomplete, so the outcome is downgraded and the
    // rename below is skipped.
    if (r.succeeded() && writeFailed) {
        r.outcome = HttpOutcome::SinkError;
    }
    if (writeFailed) r.error = "cannot write " + part;
    if (r.succeeded()) {
        std::filesystem::rename(part, filePath_, ec);
        if (ec) {
            r.outcome = HttpOutcome::SinkError;
            r.error = "cannot rename " + part + ": " + ec.message();
        }
    }
    // Covers failed and cancelled transfers and a failed rename. An error from the removal itself
    // is ignored.
    if (!r.succeeded()) std::filesystem::remove(part, ec);
    return r;
}

}  // namespace vz::platform
