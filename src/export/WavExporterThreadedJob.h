#pragma once
// Writes a whole interleaved stereo mix as a 16-bit PCM WAV file (canonical 44-byte header) on
// its own worker thread. Samples are clamped to -1...1 when converted. The file is written under
// a temporary name beside `filename` and renamed into place when complete; on any failure (full
// disk, missing folder) the job ends failed and no file is left.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "export/ThreadedJob.h"

namespace orlenti::Vesmira::comp::TrackList {

class WavExporterThreadedJob : public ThreadedJob {
public:
    ~WavExporterThreadedJob() override;

    // Takes the samples over (no copy); they are freed once the work is done.
    void configure(std::string outputFilename, std::vector<float> data, int outputRate);
    // Refers to `data`, which must stay alive and unchanged until the job is done.
    void configure(std::string outputFilename, std::span<const float> data, int outputRate);

    void ThreadFunction() override;

    const std::string& fileName() const { return filename; }
    // Bytes of the file written (header included), once done without failure.
    uint64_t bytesWritten() const { return written_; }

private:
    void write();

    std::string filename;
    std::vector<float> owned_;
    std::span<const float> samples;
    int outputRate = 44100;
    uint64_t written_ = 0;
};

}  // namespace orlenti::Vesmira::comp::TrackList
