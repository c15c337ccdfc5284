// Threaded jobs as the export waits for them: one frame at a time on the main thread, done in
// the first frame after the work returned, OnFinished exactly once, and a failing or throwing
// work still ending done (failed, with its cause) so that no waiter polls forever.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "export/ThreadedJob.h"
#include "platform/core/Log.h"
#include "platform/loop/Routine.h"
#include "platform/loop/RoutineScheduler.h"
#include "platform/loop/Time.h"

namespace {

using orlenti::Vesmira::comp::TrackList::ThreadedJob;
using namespace vz::platform;

// Work that waits for the test's go (or returns at once), then does what the case asks.
class ProbeJob : public ThreadedJob {
public:
    enum class Ending { Return, Fail, Throw, UntilAborted };
    explicit ProbeJob(Ending ending, bool waitForGo = false) : ending_(ending), go_(!waitForGo) {}
    ~ProbeJob() override {
        go_ = true;
        Abort();
        Join();
    }

    void ThreadFunction() override {
        while (!go_.load()) std::this_thread::yield();
        switch (ending_) {
            case Ending::Return:
                break;
            case Ending::Fail:
                Fail(vz::platform::Failure::of("disk full"));
                Fail(vz::platform::Failure::of("a later cause"));  // the first one is kept
                break;
            case Ending::Throw:
                throw std::runtime_error("encoder error");
            case Ending::UntilAborted:
                while (!AbortRequested()) std::this_thread::yield();
                Fail(vz::platform::Failure::cancel());
                break;
        }
        worked_ = true;
    }
    void OnFinished() override { ++finished; }

    void go() { go_ = true; }
    int finished = 0;
    bool worked() const { return worked_.load(); }

private:
    Ending ending_;
    std::atomic<bool> go_;
    std::atomic<bool> worked_{false};
};

struct Frames {
    RoutineScheduler sched;
    Frames() { Time::reset(); }
    ~Frames() { Time::reset(); }
    void frame() {
        Time::beginFrame(1.0f / 60);
        sched.tick();
    }
};

// Waits for `job` as the export does, noting the frame in which the wait ended.
Routine waitFor(ThreadedJob& job, int64_t& endedAt) {
    co_await job.WaitFor();
    endedAt = Time::frameCount();
}

TEST(ThreadedJobTest, WorkThatReturnsAtOnceIsDoneInTheFirstFrameOfTheWait) {
    Frames frames;
    frames.frame();
    ProbeJob job(ProbeJob::Ending::Return);
    job.Start();
    job.Join();  // the work has returned before the wait begins
    int64_t endedAt = -1;
    frames.sched.start(nullptr, waitFor(job, endedAt));
    EXPECT_EQ(endedAt, 1);  // the frame in which the wait started
    EXPECT_EQ(job.finished, 1);
    EXPECT_TRUE(job.IsDone());
    EXPECT_TRUE(job.Outcome());
    // Later polls report done without finishing again.
    EXPECT_TRUE(job.Update());
    frames.frame();
    EXPECT_EQ(job.finished, 1);
}

TEST(ThreadedJobTest, TheWaitEndsInTheFirstFrameAfterTheWorkReturned) {
    Frames frames;
    frames.frame();
    ProbeJob job(ProbeJob::Ending::Return, /*waitForGo=*/true);
    job.Start();
    int64_t endedAt = -1;
    frames.sched.start(nullptr, waitFor(job, endedAt));
    for (int i = 0; i < 5; ++i) frames.frame();
    EXPECT_EQ(endedAt, -1);  // the main thread went on drawing frames meanwhile
    EXPECT_EQ(job.finished, 0);
    job.go();
    while (!job.IsDone()) std::this_thread::yield();
    const int64_t returnedBy = Time::frameCount();
    frames.frame();
    EXPECT_EQ(endedAt, returnedBy + 1);
    EXPECT_EQ(job.finished, 1);
    EXPECT_TRUE(job.worked());
}

TEST(ThreadedJobTest, FailingWorkEndsDoneWithItsFirstCause) {
    struct Case {
        ProbeJob::Ending ending;
        const char* message;
    };
    for (const Case c :
         {Case{ProbeJob::Ending::Fail, "disk full"}, Case{ProbeJob::Ending::Throw, "encoder error"}}) {
        SCOPED_TRACE(c.message);
        Frames frames;
        ProbeJob job(c.ending);
        job.Start();
        int64_t endedAt = -1;
        frames.sched.start(nullptr, waitFor(job, endedAt));
        // Frames of 1 ms for up to 10 s: the work fails at once, the thread may start late.
        for (int i = 0; i < 10000 && endedAt < 0; ++i) {
            frames.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(endedAt, 0) << "the wait never ended";
        EXPECT_TRUE(job.IsDone());
        const auto outcome = job.Outcome();
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.failure().userMessage, c.message);
        EXPECT_FALSE(outcome.failure().cancelled);
        EXPECT_EQ(job.finished, 1);
    }
}

TEST(ThreadedJobTest, AbortStopsWorkThatChecksForIt) {
    ProbeJob job(ProbeJob::Ending::UntilAborted);
    job.Start();
    job.Abort();
    job.Join();
    EXPECT_TRUE(job.Update());
    const auto outcome = job.Outcome();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.failure().userMessage, "Cancelled");
    EXPECT_TRUE(outcome.failure().cancelled);
}

TEST(ThreadedJobTest, AJobStartsOnceAndADroppedRunningJobIsJoined) {
    std::atomic<int> runs{0};
    class Counting : public ThreadedJob {
    public:
        explicit Counting(std::atomic<int>& runs) : runs_(runs) {}
        ~Counting() override { Join(); }
        void ThreadFunction() override { ++runs_; }

    private:
        std::atomic<int>& runs_;
    };
    {
        Counting job(runs);
        job.Start();
        const size_t mark = Log::lineCount();
        job.Start();  // ignored
        job.Join();
        job.Start();  // ignored: a job is used once
        job.Join();
        EXPECT_TRUE(job.Update());
        // Each wrong start is an error line naming where it was refused; the session goes on.
        const auto lines = Log::linesSince(mark);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.rfind("E: src/export/ThreadedJob.cpp:", 0) == 0 &&
                                           l.find("a job is started twice") != std::string::npos;
                                }),
                  2);
    }
    EXPECT_EQ(runs.load(), 1);
    {
        // Dropped while its work waits for an abort: the destructor asks and joins.
        ProbeJob job(ProbeJob::Ending::UntilAborted);
        job.Start();
    }
}

}  // namespace
