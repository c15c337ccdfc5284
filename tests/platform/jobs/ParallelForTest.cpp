// ParallelFor: every index once, on several threads at once, and a stop that never leaves a gap
// before the index that asked for it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/jobs/ParallelFor.h"

using vz::platform::ParallelFor;

namespace {

TEST(ParallelFor, RunsEveryIndexOnceOnSeveralThreadsAtOnce) {
    for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{500}}) {
        std::vector<std::atomic<int>> runs(count);
        std::atomic<int> inside{0}, mostInside{0};
        const size_t n = ParallelFor::run(count, 4, [&](size_t i) {
            const int now = inside.fetch_add(1) + 1;
            for (int seen = mostInside.load(); now > seen && !mostInside.compare_exchange_weak(seen, now);) {
            }
            // The first bodies wait (a while at most) for the others to come in.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (i < 4 && mostInside.load() < static_cast<int>(std::min<size_t>(count, 4)) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            runs[i].fetch_add(1);
            inside.fetch_sub(1);
        });
        EXPECT_EQ(n, count);
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "index " << i << " of " << count;
        EXPECT_EQ(mostInside.load(), static_cast<int>(std::min<size_t>(count, 4))) << count << " indices";
    }
}

TEST(ParallelFor, AStopLeavesEveryIndexBeforeItRunAndNoneAfterTheReturnedCount) {
    for (const size_t failAt : {size_t{0}, size_t{7}, size_t{63}}) {
        std::vector<std::atomic<int>> runs(200);
        std::atomic<bool> stop{false};
        const size_t n = ParallelFor::run(
            runs.size(), 8,
            [&](size_t i) {
                if (i == failAt) stop.store(true);
                runs[i].fetch_add(1);
            },
            [&] { return stop.load(); });
        EXPECT_GT(n, failAt);
        EXPECT_LT(n, runs.size()) << "nothing stopped";
        for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), i < n ? 1 : 0) << "index " << i;
    }
}

}  // namespace
