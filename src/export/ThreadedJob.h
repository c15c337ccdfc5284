#pragma once
// One piece of work on a worker thread of its own, polled from the main thread once per frame.
//
//   auto job = std::make_unique<WavExporterThreadedJob>();
//   job->configure(...);
//   job->Start();
//   co_await job->WaitFor();           // one Update per frame until the work has returned
//   if (auto done = job->Outcome(); !done) show(done.failure().userMessage);
//
// A job is used once: configured, started, waited for, dropped. The work either returns (done)
// or fails (done as well, with the failure as its outcome): a failing job never leaves its waiter
// polling forever. The destructor asks the work to stop and joins the thread.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/Result.h"
#include "platform/loop/Routine.h"

namespace orlenti::Vesmira::comp::TrackList {

class ThreadedJob {
public:
    ThreadedJob() = default;
    virtual ~ThreadedJob();
    ThreadedJob(const ThreadedJob&) = delete;
    ThreadedJob& operator=(const ThreadedJob&) = delete;

    // Main thread. Creates the worker thread running Run(); a second call does nothing.
    virtual void Start();
    // Asks the work to stop early (it checks AbortRequested()); the job then ends failed.
    virtual void Abort();
    // The work, on the worker thread. Fails by calling Fail() or by throwing.
    virtual void ThreadFunction() {}
    // Main thread, once, from the first Update that sees the job done.
    virtual void OnFinished() {}
    // Main thread: true once the job is done (OnFinished has then run exactly once).
    virtual bool Update();

    // True once the work has returned or failed. Any thread.
    bool IsDone() const;
    // Valid once IsDone(): done, or the first failure of the work (a cancellation when it
    // stopped on Abort).
    vz::platform::Result<void> Outcome() const;

    // Routine for the main thread: calls Update each frame and finishes in the first frame in
    // which it returns true (at once when the job is already done).
    vz::platform::Routine WaitFor();
    // Worker-thread body: ThreadFunction, then done (failed when it failed or threw).
    void Run();
    // Blocks until the worker thread has ended. For tests and shutdown, never per frame.
    void Join();

protected:
    // Work side: records a failure (the first one is kept); the job still ends done.
    void Fail(vz::platform::Failure failure);
    bool AbortRequested() const { return m_AbortRequested.load(std::memory_order_acquire); }
    const std::atomic<bool>& AbortFlag() const { return m_AbortRequested; }
    void SetIsDone(bool done);

private:
    bool m_IsDone = false;
    vz::platform::Result<void> m_Outcome;
    mutable std::mutex m_Handle;  // guards the two fields above
    std::atomic<bool> m_AbortRequested{false};
    bool m_Finished = false;  // main thread: OnFinished has run
    std::thread m_Thread;
};

}  // namespace orlenti::Vesmira::comp::TrackList
