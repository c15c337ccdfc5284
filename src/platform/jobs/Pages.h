#pragma once
// The pages of a large buffer (the export's mix: 80 MB, some twenty thousand pages) made present
// before it is first written, or given back before it is freed, on a few threads at once. The
// kernel serves a page fault, or frees a page, one at a time per thread (microseconds each);
// spread over four threads this costs a fraction. Where the system cannot do it, nothing happens
// and the pages come and go as usual. Only the whole pages inside [data, data + bytes) are
// touched.
#include <cstddef>

namespace vz::platform {

class Pages {
public:
    // Past four threads the kernel's page allocator is the bottleneck: populating 80 MB took
    // 12-19 ms on four, 33-35 ms on eight or fifteen, 41-46 ms on one (15-core machine).
    static constexpr size_t kThreads = 4;
    // Made present for writing; the contents are not changed.
    static void populate(void* data, size_t bytes, size_t threads = kThreads);
    // Given back to the system: the contents are lost (they read as zeros). For a buffer about
    // to be freed.
    static void release(void* data, size_t bytes, size_t threads = kThreads);
};

}  // namespace vz::platform
