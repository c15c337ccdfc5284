#pragma once
// The pages of a large, freshly allocated buffer are made present on several threads at once
// before it is first written. Each first touch of a page is a fault that the kernel serves one
// at a time per thread (a few microseconds each: some twenty thousand for the export's mix);
// spread over the cores they cost a fraction. The contents are not changed. Where the system
// cannot do it, nothing happens and the pages fault in on first use as usual.
#include <cstddef>

namespace vz::platform {

class Prefault {
public:
    // `threads`: 0 = one per hardware thread.
    static void run(void* data, size_t bytes, size_t threads = 0);
};

}  // namespace vz::platform
