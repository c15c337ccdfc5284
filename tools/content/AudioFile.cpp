/*
 * Moves audio between sound files and stereo float buffers through libsndfile. Reading decodes the
 * whole file, reduces it to two channels and resamples it with libsamplerate when its rate differs
 * from StereoBuffer::RATE. Writing goes out in chunks and counts as done only once the file has
 * closed without error. The result of a read is assigned only on success.
 */
#include "content/AudioFile.h"

#include <samplerate.h>
#include <sndfile.h>

#include <functional>
#include <vector>

namespace vz::tools {

namespace {

class SndFile {
public:
    SndFile(const std::filesystem::path& path, int mode, SF_INFO& info)
        : file_(sf_open(path.c_str(), mode, &info)) {}
    ~SndFile() {
        if (file_ != nullptr) sf_close(file_);
    }
    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;
    SNDFILE* get() const { return file_; }
    // Closes now so that write errors at the end of the stream are seen.
    bool close() {
        // Clearing file_ afterwards keeps the destructor from closing the handle a second time.
        const int rc = file_ != nullptr ? sf_close(file_) : 0;
        file_ = nullptr;
        return rc == 0;
    }

private:
    SNDFILE* file_;
};

bool writeAll(SNDFILE* f, const StereoBuffer& audio) {
    const sf_count_t chunk = 8192;
    const sf_count_t total = static_cast<sf_count_t>(audio.frames());
    for (sf_count_t at = 0; at < total; at += chunk) {
        // Counts are in frames, and a frame is two floats, hence at * 2 below. With 20000 frames
        // the chunks are 8192, 8192 and 3616; an empty buffer writes nothing and succeeds.
        const sf_count_t n = std::min(chunk, total - at);
        if (sf_writef_float(f, audio.data() + at * 2, n) != n) return false;
    }
    return true;
}

bool write(const std::filesystem::path& file, const StereoBuffer& audio, int format, std::string& error,
           const std::function<void(SNDFILE*)>& configure) {
    SF_INFO info{};
    info.samplerate = StereoBuffer::RATE;
    info.channels = 2;
    info.format = format;
    SndFile f(file, SFM_WRITE, info);
    if (f.get() == nullptr) {
        // With no handle to ask, a null argument gets the error of the failed open.
        error = sf_strerror(nullptr);
        return false;
    }
    // Runs before the first sample, as a setting such as clipping affects only later writes.
    configure(f.get());
    if (!writeAll(f.get(), audio)) {
        error = sf_strerror(f.get());
        return false;
    }
    if (!f.close()) {
        error = "close failed";
        return false;
    }
    return true;
}

}  // namespace

bool AudioFile::info(const std::filesystem::path& file, Info& out, std::string& error) {
    SF_INFO in{};
    SndFile f(file, SFM_READ, in);
    if (f.get() == nullptr) {
        error = sf_strerror(nullptr);
        return false;
    }
    out.frames = in.frames;
    out.rate = in.samplerate;
    out.channels = in.channels;
    out.format = in.format;
    return true;
}

bool AudioFile::read(const std::filesystem::path& file, StereoBuffer& out, std::string& error) {
    SF_INFO in{};
    SndFile f(file, SFM_READ, in);
    if (f.get() == nullptr) {
        error = sf_strerror(nullptr);
        return false;
    }
    // Checked before the header's numbers size an allocation or divide the rate.
    if (in.channels < 1 || in.channels > 8 || in.frames <= 0 || in.samplerate <= 0) {
        error = "unsupported layout";
        return false;
    }
    std::vector<float> raw(static_cast<size_t>(in.frames) * in.channels);
    // got may be less than the header promised; from here on only got frames count.
    const sf_count_t got = sf_readf_float(f.get(), raw.data(), in.frames);
    if (got <= 0) {
        error = "no frames";
        return false;
    }
    // Down to stereo: mono is doubled, more than two channels keep the first two.
    std::vector<float> stereo(static_cast<size_t>(got) * 2);
    for (sf_count_t i = 0; i < got; ++i) {
        const float l = raw[i * in.channels];
        const float r = in.channels > 1 ? raw[i * in.channels + 1] : l;
        stereo[i * 2] = l;
        stereo[i * 2 + 1] = r;
    }
    if (in.samplerate == StereoBuffer::RATE) {
        out = StereoBuffer(static_cast<size_t>(got));
        std::copy(stereo.begin(), stereo.end(), out.data());
        return true;
    }
    const double ratio = static_cast<double>(StereoBuffer::RATE) / in.samplerate;
    // The 16 spare frames make up for the truncation and leave some room: 1001 frames at a ratio
    // of 0.5 get space for 516.
    const long outFrames = static_cast<long>(static_cast<double>(got) * ratio) + 16;
    std::vector<float> resampled(static_cast<size_t>(outFrames) * 2);
    SRC_DATA data{};
    data.data_in = stereo.data();
    data.input_frames = static_cast<long>(got);
    data.data_out = resampled.data();
    data.output_frames = outFrames;
    data.src_ratio = ratio;
    const int rc = src_simple(&data, SRC_SINC_BEST_QUALITY, 2);
    if (rc != 0) {
        error = src_strerror(rc);
        return false;
    }
    // The resampler reports how many frames it produced, and the unused room is cut off here.
    out = StereoBuffer(static_cast<size_t>(data.output_frames_gen));
    std::copy(resampled.begin(), resampled.begin() + data.output_frames_gen * 2, out.data());
    return true;
}

bool AudioFile::writeWav(const std::filesystem::path& file, const StereoBuffer& audio, std::string& error) {
    // Out-of-range floats are clipped, not wrapped.
    return write(file, audio, SF_FORMAT_WAV | SF_FORMAT_PCM_16, error,
                 [](SNDFILE* f) { sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE); });
}

}  // namespace vz::tools
