#include "export/StemsThreadedJob.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>

#include "export/WaveToMP3.h"
#include "platform/codec/PcmSource.h"
#include "platform/core/Log.h"
#include "platform/core/TempFile.h"

namespace orlenti::Vesmira::comp::TrackList {

using vz::platform::Failure;
using vz::platform::Log;
using vz::platform::TempFile;

StemsThreadedJob::~StemsThreadedJob() {
    Abort();
    Join();
}

void StemsThreadedJob::configure(std::vector<Target> targets) {
    targets_ = std::move(targets);
    progress_ = std::make_unique<std::atomic<double>[]>(targets_.size());
    for (size_t i = 0; i < targets_.size(); ++i) progress_[i].store(0.0);
}

void StemsThreadedJob::Abort() {
    stop_.store(true);
    ThreadedJob::Abort();
}

double StemsThreadedJob::progress() const {
    if (targets_.empty() || !progress_) return 0.0;
    double sum = 0;
    for (size_t i = 0; i < targets_.size(); ++i) sum += progress_[i].load(std::memory_order_relaxed);
    return sum / static_cast<double>(targets_.size());
}

void StemsThreadedJob::failWith(Failure failure) {
    std::lock_guard lock(failMutex_);
    if (!failure_) failure_ = std::move(failure);
    stop_.store(true);  // the others give up: the set is lost anyway
}

void StemsThreadedJob::encodeOne(size_t i, int segments) {
    if (stop_.load()) return;
    const Target& t = targets_[i];
    if (!t.pcm) return failWith(Failure::of("Cannot write " + t.mp3File + ": nothing to encode"));
    Mp3EncodeOptions options;
    options.bitRate = kMp3PresetAbr256;
    options.jobs = segments;
    options.cancel = &stop_;
    options.progress = &progress_[i];
    const auto r = PcmToMP3(*t.pcm, t.mp3File, options, false);
    // A cancellation here is another file's failure (or an Abort), told by that one.
    if (!r && !r.failure().cancelled) failWith(r.failure());
}

void StemsThreadedJob::ThreadFunction() {
    const size_t n = targets_.size();
    const int hardware = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int threads = jobs_ > 0 ? jobs_ : hardware;
    const size_t workers = jobs_ > 0 ? std::min(n, static_cast<size_t>(jobs_)) : n;
    const int segments = std::max(1, threads / static_cast<int>(std::max<size_t>(n, 1)));
    auto work = [this, n, segments] {
        for (size_t i; (i = next_.fetch_add(1)) < n;) encodeOne(i, segments);
    };
    std::vector<std::thread> pool;
    for (size_t w = 1; w < workers; ++w) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads: slower, the same files
        }
    }
    work();
    for (auto& t : pool) t.join();

    auto discardAll = [&](size_t from) {
        for (size_t i = from; i < n; ++i) TempFile::discard(TempFile::temporaryPathFor(targets_[i].mp3File));
    };
    if (AbortRequested() && !failure_) failure_ = Failure::cancel("the stems export was cancelled");
    if (failure_) {
        discardAll(0);
        Fail(*failure_);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        std::string error;
        // Each encode has flushed its file to disk: the renames are all that is left.
        if (TempFile::commit(TempFile::temporaryPathFor(targets_[i].mp3File), targets_[i].mp3File, &error,
                             false))
            continue;
        Log::error(error);
        for (size_t k = 0; k < i; ++k) {
            std::error_code ec;
            std::filesystem::remove(targets_[k].mp3File, ec);
        }
        discardAll(i + 1);
        Fail(Failure::of(error));
        return;
    }
}

}  // namespace orlenti::Vesmira::comp::TrackList
