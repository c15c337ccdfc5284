#pragma once
// A handle on one operation of the remote content catalogue, polled by the main thread once per
// frame. The work runs on a worker thread; its result is readable once isDone() is true.
// Copies share the operation; release() drops this copy's hold, and the operation (and the
// result it holds) goes when the last hold goes. Releasing an operation that is still running
// cancels it and waits for its worker to stop.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/content/ContentFailure.h"
#include "platform/jobs/WorkerThread.h"

namespace vz::platform {

enum class ContentStatus { None, Running, Succeeded, Failed };

// Shared state of one operation. The worker fills `result`, `error`, `ok`, then finishes.
template <typename T>
struct ContentOperation {
    T result{};
    std::string error;
    ContentFailure failure = ContentFailure::None;  // set with `error`
    bool ok = false;
    std::atomic<float> percent{0.0f};
    std::unique_ptr<WorkerThread> worker;  // last: joined before the fields above go

    ~ContentOperation() { worker.reset(); }
};

template <typename T>
class ContentHandle {
public:
    using Work = std::function<void(ContentOperation<T>& op, const std::atomic<bool>& cancel)>;

    ContentHandle() = default;

    // Starts `work` on a worker thread.
    static ContentHandle start(Work work) {
        ContentHandle h;
        h.op_ = std::make_shared<ContentOperation<T>>();
        ContentOperation<T>* op = h.op_.get();
        op->worker = std::make_unique<WorkerThread>(
            [op, work = std::move(work)](const std::atomic<bool>& cancel) { work(*op, cancel); });
        return h;
    }
    // An operation that has already ended (nothing to do on a worker).
    static ContentHandle finished(T result, bool ok, std::string error = {}) {
        ContentHandle h;
        h.op_ = std::make_shared<ContentOperation<T>>();
        h.op_->result = std::move(result);
        h.op_->ok = ok;
        h.op_->error = std::move(error);
        h.op_->percent = 1.0f;
        return h;
    }

    bool isValid() const { return static_cast<bool>(op_); }
    bool isDone() const { return op_ && (!op_->worker || op_->worker->isDone()); }
    ContentStatus status() const {
        if (!op_) return ContentStatus::None;
        if (!isDone()) return ContentStatus::Running;
        return op_->ok ? ContentStatus::Succeeded : ContentStatus::Failed;
    }
    bool succeeded() const { return status() == ContentStatus::Succeeded; }
    // 0..1; 1 once done.
    float percentComplete() const { return !op_ ? 0.0f : isDone() ? 1.0f : op_->percent.load(); }
    // Valid once done (a default value on failure).
    const T& result() const {
        static const T none{};
        return isDone() ? op_->result : none;
    }
    const std::string& error() const {
        static const std::string none;
        return isDone() ? op_->error : none;
    }
    // None until done, and on success.
    ContentFailure failure() const { return isDone() && !op_->ok ? op_->failure : ContentFailure::None; }
    void release() { op_.reset(); }

private:
    std::shared_ptr<ContentOperation<T>> op_;
};

}  // namespace vz::platform
