/*
 * Runs the body on a new thread, logs whatever it throws, and cancels and joins on destruction.
 */
#include "platform/jobs/WorkerThread.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"

namespace vz::platform {

WorkerThread::WorkerThread(Body body) {
    thread_ = std::thread([this, body = std::move(body)] {
        try {
            body(cancel_);
        } catch (const std::exception& e) {
            Log::error(std::string("WorkerThread: body threw: ") + e.what());
        } catch (...) {
            Log::error("WorkerThread: body threw a non-standard exception");
        }
        done_.store(true, std::memory_order_release);
    });
}

WorkerThread::~WorkerThread() {
    requestCancel();
    join();
}

void WorkerThread::join() {
    // After one join the thread is no longer joinable, so the destructor's join following an
    // explicit one does nothing.
    if (thread_.joinable()) thread_.join();
}

}  // namespace vz::platform
