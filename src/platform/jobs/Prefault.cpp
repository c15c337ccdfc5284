#include "platform/jobs/Prefault.h"

#include <cstdint>

#include "platform/jobs/ParallelFor.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vz::platform {

void Prefault::run(void* data, size_t bytes, size_t threads) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    constexpr uintptr_t kChunk = uintptr_t{1} << 21;  // a piece of work for one thread
    if (!data || page == 0) return;
    // Whole pages inside the buffer only: the pages at its ends may hold other allocations.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + bytes) / page * page;
    if (to <= from + kChunk) return;  // not worth threads
    const size_t chunks = static_cast<size_t>((to - from + kChunk - 1) / kChunk);
    ParallelFor::run(chunks, threads, [&](size_t i) {
        const uintptr_t at = from + i * kChunk;
        const uintptr_t end = at + kChunk < to ? at + kChunk : to;
        // Fails (and leaves the pages to fault in later) on kernels before 5.14.
        madvise(reinterpret_cast<void*>(at), end - at, MADV_POPULATE_WRITE);
    });
#else
    (void)data;
    (void)bytes;
    (void)threads;
#endif
}

}  // namespace vz::platform
