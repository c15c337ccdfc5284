#include "export/ThreadedJob.h"

#include <exception>
#include <system_error>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace orlenti::Vesmira::comp::TrackList {

using vz::platform::Failure;
using vz::platform::Log;

ThreadedJob::~ThreadedJob() {
    // A derived job's fields are gone by now: its own destructor must have joined already
    // (the jobs here do); this is the last resort for a job dropped while running.
    m_AbortRequested.store(true, std::memory_order_release);
    Join();
}

void ThreadedJob::Start() {
    VZ_CHECK_OR_RETURN(!m_Thread.joinable() && !IsDone(),
                       "a job is started twice; the second start is ignored");
    try {
        m_Thread = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
        // The waiter must still see the job end, failed.
        Fail(Failure::of(std::string("Cannot start a worker thread: ") + e.what()));
        Log::error("Job failed: " + Outcome().failure().describe());
        SetIsDone(true);
    }
}

void ThreadedJob::Abort() { m_AbortRequested.store(true, std::memory_order_release); }

bool ThreadedJob::Update() {
    if (m_Finished) return true;
    if (!IsDone()) return false;
    // The work has returned: join so that everything it wrote is ours to read.
    Join();
    m_Finished = true;
    OnFinished();
    return true;
}

bool ThreadedJob::IsDone() const {
    std::lock_guard lock(m_Handle);
    return m_IsDone;
}

void ThreadedJob::SetIsDone(bool done) {
    std::lock_guard lock(m_Handle);
    m_IsDone = done;
}

vz::platform::Result<void> ThreadedJob::Outcome() const {
    std::lock_guard lock(m_Handle);
    return m_Outcome;
}

void ThreadedJob::Fail(Failure failure) {
    std::lock_guard lock(m_Handle);
    if (!m_Outcome.ok()) return;  // the first cause is the one worth telling
    m_Outcome = std::move(failure);
}

vz::platform::Routine ThreadedJob::WaitFor() {
    while (!Update()) co_await vz::platform::NextFrame{};
}

void ThreadedJob::Run() {
    try {
        ThreadFunction();
    } catch (const std::exception& e) {
        Fail(Failure::of(e.what()));
    } catch (...) {
        Fail(Failure::of("Unknown error"));
    }
    if (auto outcome = Outcome(); !outcome) Log::error("Job failed: " + outcome.failure().describe());
    SetIsDone(true);
}

void ThreadedJob::Join() {
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id()) m_Thread.join();
}

}  // namespace orlenti::Vesmira::comp::TrackList
