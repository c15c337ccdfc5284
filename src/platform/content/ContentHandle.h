#pragma once
// A handle on one operation of the remote content catalogue, polled by the main thread once per
// frame. The work runs on a worker thread; its outcome is readable once isDone() is true.
// Copies share the operation; release() drops this copy's hold, and the operation (and the
// outcome it holds) goes when the last hold goes. Releasing an operation that is still running
// cancels it and waits for its worker to stop.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Result.h"
#include "platform/jobs/WorkerThread.h"

namespace vz::platform {

enum class ContentStatus { None, Running, Succeeded, Failed };

// Shared state of one operation. The worker stores `outcome`, then finishes.
template <typename T>
struct ContentOperation {
    Result<T> outcome{Failure::of("the operation has not finished")};
    std::atomic<float> percent{0.0f};
    std::unique_ptr<WorkerThread> worker;  // last: joined before the fields above go

    ~ContentOperation() { worker.reset(); }
};

template <typename T>
class ContentHandle {
public:
    // Sets `percent` (0..1) as it goes; polls `cancel`.
    using Work = std::function<Result<T>(std::atomic<float>& percent, const std::atomic<bool>& cancel)>;

    ContentHandle() = default;

    // Starts `work` on a worker thread.
    static ContentHandle start(Work work) {
        ContentHandle h;
        h.op_ = std::make_shared<ContentOperation<T>>();
        ContentOperation<T>* op = h.op_.get();
        op->worker =
            std::make_unique<WorkerThread>([op, work = std::move(work)](const std::atomic<bool>& cancel) {
                op->outcome = work(op->percent, cancel);
            });
        return h;
    }

    bool isValid() const { return static_cast<bool>(op_); }
    bool isDone() const { return op_ && (!op_->worker || op_->worker->isDone()); }
    ContentStatus status() const {
        if (!op_) return ContentStatus::None;
        if (!isDone()) return ContentStatus::Running;
        return op_->outcome ? ContentStatus::Succeeded : ContentStatus::Failed;
    }
    bool succeeded() const { return status() == ContentStatus::Succeeded; }
    // 0..1; 1 once done.
    float percentComplete() const { return !op_ ? 0.0f : isDone() ? 1.0f : op_->percent.load(); }
    // Valid once done (a default value on failure).
    const T& result() const {
        static const T none{};
        return succeeded() ? op_->outcome.value() : none;
    }
    // Why it failed: null until done, and on success.
    const Failure* failure() const {
        return status() == ContentStatus::Failed ? &op_->outcome.failure() : nullptr;
    }
    // The failure's cause for a log line; empty when there is none.
    std::string cause() const { return failure() ? failure()->cause : std::string(); }
    void release() { op_.reset(); }

private:
    std::shared_ptr<ContentOperation<T>> op_;
};

}  // namespace vz::platform
