#include "export/WaveToMP3.h"

#include "platform/codec/GaplessMp3Encoder.h"
#include "platform/codec/WavReader.h"
#include "platform/core/Log.h"
#include "platform/core/TempFile.h"

namespace orlenti::Vesmira::comp::TrackList {

using vz::platform::Failure;
using vz::platform::GaplessMp3Encoder;
using vz::platform::GaplessMp3Options;
using vz::platform::Log;
using vz::platform::TempFile;
using vz::platform::WavReader;

vz::platform::Result<Mp3Encoded> WaveToMP3(const std::string& waveFileName, const std::string& mp3FileName,
                                           const Mp3EncodeOptions& options) {
    WavReader reader;
    if (auto opened = reader.open(waveFileName); !opened) {
        const std::string& why = opened.failure().userMessage;
        Log::error(why);
        return Failure::of(why, "MP3 export of " + mp3FileName + ": " + why);
    }
    auto encoded = PcmToMP3(reader, mp3FileName, options);
    reader.close();
    return encoded;
}

vz::platform::Result<Mp3Encoded> PcmToMP3(const vz::platform::PcmSource& pcm, const std::string& mp3FileName,
                                          const Mp3EncodeOptions& options, bool commit) {
    GaplessMp3Options opts;
    opts.preset = options.bitRate;
    opts.jobs = options.jobs;
    opts.cancel = options.cancel;
    opts.progress = options.progress;

    const std::string tmp = TempFile::temporaryPathFor(mp3FileName);
    const auto encoded = GaplessMp3Encoder::encode(pcm, tmp, opts);
    if (!encoded) {
        TempFile::discard(tmp);
        const bool cancelled = encoded.failure().cancelled;
        std::string message = cancelled ? "Cancelled" : encoded.failure().userMessage;
        // The user knows the file by its final name, not by the temporary one.
        for (size_t at = message.find(tmp); at != std::string::npos; at = message.find(tmp, at))
            message.replace(at, tmp.size(), mp3FileName);
        const std::string cause = "MP3 export of " + mp3FileName + " failed: " + message;
        Log::error(cause);
        if (cancelled) return Failure::cancel(cause);
        return Failure::of(message, cause);
    }
    if (!commit) return Mp3Encoded{encoded.value().segments, encoded.value().retriedJoins, pcm.frames()};
    std::string error;
    // The encoder has flushed the file to disk already: the rename is all that is left.
    if (!TempFile::commit(tmp, mp3FileName, &error, false)) {
        Log::error(error);
        return Failure::of(error, "MP3 export of " + mp3FileName + ": " + error);
    }
    return Mp3Encoded{encoded.value().segments, encoded.value().retriedJoins, pcm.frames()};
}

}  // namespace orlenti::Vesmira::comp::TrackList
