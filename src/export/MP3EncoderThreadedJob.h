#pragma once
// WaveToMP3 on a worker thread of its own, at LAME's average-bit-rate preset 256. A failure
// (unreadable or foreign WAV, encoder error, full disk) ends the job failed with the message,
// and leaves no MP3 file; Abort() cancels the encode the same way.
#include <atomic>
#include <string>

#include "export/ThreadedJob.h"
#include "export/WaveToMP3.h"

namespace orlenti::Vesmira::comp::TrackList {

class MP3EncoderThreadedJob : public ThreadedJob {
public:
    ~MP3EncoderThreadedJob() override;

    void configure(std::string src, std::string dst);
    // Parallel segments at most (0 = one per hardware thread, the default; 1 = single pass).
    void setJobs(int jobs) { jobs_ = jobs; }

    void ThreadFunction() override;

    const std::string& waveFile() const { return waveFileName; }
    const std::string& mp3File() const { return mp3FileName; }
    // 0...1 while encoding. Any thread.
    double progress() const { return progress_.load(std::memory_order_relaxed); }
    // Valid once done: what the encode reported (segments, frames).
    const vz::platform::Result<Mp3Encoded>& result() const { return result_; }

private:
    std::string waveFileName;
    std::string mp3FileName;
    int jobs_ = 0;
    std::atomic<double> progress_{0.0};
    vz::platform::Result<Mp3Encoded> result_{
        vz::platform::Failure::of("not encoded yet", "the job has not run")};
};

}  // namespace orlenti::Vesmira::comp::TrackList
