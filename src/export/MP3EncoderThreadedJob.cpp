#include "export/MP3EncoderThreadedJob.h"

namespace orlenti::Vesmira::comp::TrackList {

MP3EncoderThreadedJob::~MP3EncoderThreadedJob() {
    // Aborting first means Join waits only until the encoder notices the flag, not for the whole
    // encode.
    Abort();
    Join();
}

void MP3EncoderThreadedJob::configure(std::string src, std::string dst) {
    waveFileName = std::move(src);
    mp3FileName = std::move(dst);
}

void MP3EncoderThreadedJob::ThreadFunction() {
    Mp3EncodeOptions options;
    options.bitRate = kMp3PresetAbr256;
    options.jobs = jobs_;
    options.cancel = &AbortFlag();
    options.progress = &progress_;
    result_ = WaveToMP3(waveFileName, mp3FileName, options);
    if (!result_) Fail(result_.failure());
}

}  // namespace orlenti::Vesmira::comp::TrackList
