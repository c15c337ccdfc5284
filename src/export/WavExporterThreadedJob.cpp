#include "export/WavExporterThreadedJob.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "platform/codec/WavHeader.h"
#include "platform/core/Log.h"
#include "platform/core/OutputFile.h"
#include "platform/core/TempFile.h"
#include "platform/jobs/Pages.h"

namespace orlenti::Vesmira::comp::TrackList {

using vz::platform::Failure;
using vz::platform::Log;
using vz::platform::OutputFile;
using vz::platform::TempFile;
using vz::platform::WavHeader;

WavExporterThreadedJob::~WavExporterThreadedJob() {
    Abort();
    Join();
}

void WavExporterThreadedJob::configure(std::string outputFilename, std::vector<float> data, int rate) {
    filename = std::move(outputFilename);
    owned_ = std::move(data);
    samples = owned_;
    outputRate = rate;
}

void WavExporterThreadedJob::configure(std::string outputFilename, std::span<const float> data, int rate) {
    filename = std::move(outputFilename);
    owned_.clear();
    samples = data;
    outputRate = rate;
}

void WavExporterThreadedJob::ThreadFunction() {
    write();
    // The mix is not needed once it is on disk: the memory goes back before the MP3 job starts,
    // its pages on a few threads (freeing them one by one here took 15 ms of an 80 MB mix).
    vz::platform::Pages::release(owned_.data(), owned_.size() * sizeof(float));
    std::vector<float>().swap(owned_);
    samples = {};
}

void WavExporterThreadedJob::write() {
    const uint64_t dataBytes = 2ull * samples.size();
    if (dataBytes > std::numeric_limits<uint32_t>::max() - 36u) {
        Fail(Failure::of("Cannot write " + filename + ": the mix is too long for a WAV file"));
        return;
    }
    WavHeader header;
    header.sampleRate = outputRate;
    header.channels = 2;
    header.dataBytes = static_cast<uint32_t>(dataBytes);

    const std::string tmp = TempFile::temporaryPathFor(filename);
    // A WAV whose own name is temporary (the render's intermediate file) is removed by start-up
    // after any crash: flushing it to disk first would only cost time.
    const bool toDisk = !TempFile::isTemporaryName(std::filesystem::path(filename).filename().string());
    OutputFile out;
    bool ok = out.open(tmp) && out.write(header.bytes());
    // Converted a block at a time: the same bytes as one buffer of the whole file, without
    // holding a second copy of the mix. Blocks of 2 MB: in the browser each write is a call
    // handed to the page's main thread, which takes it between frames.
    constexpr size_t kBlock = 1 << 20;
    std::vector<uint8_t> bytes(2 * std::min(kBlock, samples.size()));
    for (size_t i = 0; ok && i < samples.size(); i += kBlock) {
        if (AbortRequested()) {
            Fail(Failure::cancel("the WAV export of " + filename + " was cancelled"));
            ok = false;
            break;
        }
        const size_t n = std::min(kBlock, samples.size() - i);
        WavHeader::toPcm16Bytes(samples.subspan(i, n), bytes.data());
        ok = out.write(bytes.data(), 2 * n);
    }
    if (!out.close(toDisk) || !ok) {
        if (!out.reason().empty())
            Fail(Failure::of("Cannot write " + filename + ": " + out.reason(),
                             "writing " + tmp + ": " + out.error()));
        TempFile::discard(tmp);
        return;
    }
    std::string error;
    if (!TempFile::commit(tmp, filename, &error, toDisk)) {
        Fail(Failure::of(error));
        return;
    }
    written_ = out.size();
    Log::info("Finished saving to " + filename + ".");
}

}  // namespace orlenti::Vesmira::comp::TrackList
