#pragma once
// One body of work on its own thread, polled from the main thread once per frame.
//
//   WorkerThread worker([](const std::atomic<bool>& cancel) { ... check cancel ... });
//   if (worker.isDone()) { read what the body published }
//
// The body should return soon after `cancel` turns true. The destructor requests cancellation
// and joins, so whatever the body refers to must outlive the WorkerThread. Whatever the body
// writes before returning is visible to a thread that has seen isDone() true.
#include <atomic>
#include <functional>
#include <thread>

namespace vz::platform {

class WorkerThread {
public:
    using Body = std::function<void(const std::atomic<bool>& cancelRequested)>;

    explicit WorkerThread(Body body);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // True once the body has returned (or thrown; a throw is logged).
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    void requestCancel() { cancel_.store(true, std::memory_order_release); }
    bool cancelRequested() const { return cancel_.load(std::memory_order_acquire); }
    // Blocks until the body has returned. Main thread: only where a wait is acceptable.
    void join();

private:
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace vz::platform
