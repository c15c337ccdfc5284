#include "platform/jobs/Pages.h"

#include <cstdint>

#include "platform/jobs/ParallelFor.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vz::platform {

namespace {

// madvise(`advice`) over the whole pages inside the buffer, a piece per thread at a time.
void adviseInPieces([[maybe_unused]] void* data, [[maybe_unused]] size_t bytes,
                    [[maybe_unused]] size_t threads, [[maybe_unused]] int advice) {
#if defined(__linux__)
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    constexpr uintptr_t kPiece = uintptr_t{1} << 21;
    if (!data || page == 0) return;
    // The pages at the buffer's ends may hold other allocations: left alone.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + bytes) / page * page;
    if (to <= from + kPiece) return;  // not worth threads
    const size_t pieces = static_cast<size_t>((to - from + kPiece - 1) / kPiece);
    ParallelFor::run(pieces, threads, [&](size_t i) {
        const uintptr_t at = from + i * kPiece;
        const uintptr_t end = at + kPiece < to ? at + kPiece : to;
        madvise(reinterpret_cast<void*>(at), end - at, advice);
    });
#endif
}

}  // namespace

void Pages::populate(void* data, size_t bytes, size_t threads) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Fails, and leaves the pages to fault in on first use, before Linux 5.14.
    adviseInPieces(data, bytes, threads, MADV_POPULATE_WRITE);
#else
    (void)data, (void)bytes, (void)threads;
#endif
}

void Pages::release(void* data, size_t bytes, size_t threads) {
#if defined(__linux__)
    adviseInPieces(data, bytes, threads, MADV_DONTNEED);
#else
    (void)data, (void)bytes, (void)threads;
#endif
}

}  // namespace vz::platform
