/*
 * Turns one WAV file into one MP3 in three stages that can each end the call early: open the
 * input, encode to a temporary path, rename that path to the final name. The result starts out as
 * a failure and `ok` is set only after the rename, so an early return has nothing to undo in it.
 * The counts of segments, joins and frames are filled in on success alone.
 */
#include "export/WaveToMP3.h"

#include "platform/codec/GaplessMp3Encoder.h"
#include "platform/codec/WavReader.h"
#include "platform/core/Log.h"
#include "platform/core/TempFile.h"

namespace orlenti::Vesmira::comp::TrackList {

using vz::platform::GaplessMp3Encoder;
using vz::platform::GaplessMp3Options;
using vz::platform::Log;
using vz::platform::TempFile;
using vz::platform::WavReader;

Mp3EncodeResult WaveToMP3(const std::string& waveFileName, const std::string& mp3FileName,
                          const Mp3EncodeOptions& options) {
    Mp3EncodeResult result;
    WavReader reader;
    if (!reader.open(waveFileName)) {
        result.message = reader.error();
        Log::error(result.message);
        return result;
    }
    GaplessMp3Options opts;
    opts.preset = options.bitRate;
    opts.jobs = options.jobs;
    opts.cancel = options.cancel;
    opts.progress = options.progress;

    const std::string tmp = TempFile::temporaryPathFor(mp3FileName);
    const auto encoded = GaplessMp3Encoder::encode(reader, tmp, opts);
    // Closed before the outcome is looked at, so success and failure both release the input file.
    reader.close();
    if (!encoded.ok) {
        TempFile::discard(tmp);
        result.cancelled = encoded.cancelled;
        // A cancelled encode gets the fixed text, and the encoder's own message is used only for
        // real errors.
        result.message = encoded.cancelled ? "Cancelled" : encoded.error;
        // The user knows the file by its final name, not by the temporary one.
        for (size_t at = result.message.find(tmp); at != std::string::npos; at = result.message.find(tmp, at))
            result.message.replace(at, tmp.size(), mp3FileName);
        Log::error("MP3 export of " + mp3FileName + " failed: " + result.message);
        return result;
    }
    std::string error;
    // The encoder has flushed the file to disk already: the rename is all that is left.
    if (!TempFile::commit(tmp, mp3FileName, &error, false)) {
        result.message = error;
        Log::error(error);
        return result;
    }
    result.ok = true;
    result.segments = encoded.segments;
    result.retriedJoins = encoded.retriedJoins;
    result.frames = reader.frames();
    return result;
}

}  // namespace orlenti::Vesmira::comp::TrackList
