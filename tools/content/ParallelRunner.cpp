/*
 * Hands out job numbers from one shared atomic counter, so a thread that finishes early takes the
 * next job and uneven jobs still balance.
 */
#include "content/ParallelRunner.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace vz::tools {

void ParallelRunner::run(size_t count, unsigned threads, const std::function<void(size_t, unsigned)>& work) {
    threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max<size_t>(1, count))));
    std::atomic<size_t> next{0};
    auto loop = [&](unsigned worker) {
        for (size_t job = next++; job < count; job = next++) work(job, worker);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(loop, t);
    // The calling thread is worker 0, so one thread starts no pool.
    loop(0);
    for (std::thread& t : pool) t.join();
}

}  // namespace vz::tools
