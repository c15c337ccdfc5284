#pragma once
// Runs independent jobs on a few threads. Each call of `work` gets the job index and the index of
// the thread running it, so a job can use that thread's own synth and caches without locking.
#include <functional>

namespace vz::tools {

class ParallelRunner {
public:
    static void run(size_t count, unsigned threads,
                    const std::function<void(size_t job, unsigned worker)>& work);
};

}  // namespace vz::tools
