#include "platform/jobs/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace vz::platform {

size_t ParallelFor::hardwareThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

size_t ParallelFor::run(size_t count, size_t threads, const std::function<void(size_t)>& body,
                        const std::function<bool()>& stop) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        // `stop` is asked before an index is taken, never after: a taken index always runs.
        while (!(stop && stop())) {
            const size_t i = next.fetch_add(1);
            if (i >= count) return;
            body(i);
        }
    };
    const size_t wanted = std::min(count, threads == 0 ? hardwareThreads() : threads);
    std::vector<std::thread> helpers;
    helpers.reserve(wanted > 0 ? wanted - 1 : 0);
    for (size_t t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had
        }
    }
    work();
    for (auto& h : helpers) h.join();
    return std::min(next.load(), count);
}

}  // namespace vz::platform
