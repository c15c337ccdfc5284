#pragma once
// Encodes a set of MP3 files that belong together (the stems of a song and its mix) on worker
// threads, and puts them in place together: each is encoded under its temporary name, and only
// when every one of them is complete are they renamed into place, in the order given. A failure
// of any (a refused write, a full disk, an encoder error) or an Abort stops the others and leaves
// none of the set behind, the ones already renamed included.
//
// By default every file is encoded at once, each in hardware threads / files segments (at least
// one); setJobs(N) runs at most N encodes at once instead. The encodes are those of WaveToMP3:
// gapless, LAME's average-bit-rate preset 256.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "export/ThreadedJob.h"

namespace vz::platform {
class PcmSource;
}

namespace orlenti::Vesmira::comp::TrackList {

class StemsThreadedJob : public ThreadedJob {
public:
    struct Target {
        std::shared_ptr<const vz::platform::PcmSource> pcm;
        std::string mp3File;  // absolute path
    };

    ~StemsThreadedJob() override;

    void configure(std::vector<Target> targets);
    // Encodes running at once at most (0: every file at once, sharing the hardware threads).
    void setJobs(int jobs) { jobs_ = jobs; }

    void ThreadFunction() override;
    void Abort() override;

    const std::vector<Target>& targets() const { return targets_; }
    // 0...1 while encoding. Any thread.
    double progress() const;

private:
    void encodeOne(size_t i, int segments);
    void failWith(vz::platform::Failure failure);

    std::vector<Target> targets_;
    int jobs_ = 0;
    std::unique_ptr<std::atomic<double>[]> progress_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> next_{0};
    std::mutex failMutex_;
    std::optional<vz::platform::Failure> failure_;  // the first failure; guarded by failMutex_
};

}  // namespace orlenti::Vesmira::comp::TrackList
