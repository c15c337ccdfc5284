/*
 * Feeds interleaved float audio to LAME in chunks and writes the returned bytes straight to the
 * file. The settings must be made before lame_init_params, and the flush must follow the last
 * chunk.
 */
#include "content/Mp3Encoder.h"

#include <lame/lame.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace vz::tools {

bool Mp3Encoder::write(const std::filesystem::path& file, const StereoBuffer& audio, int kbps,
                       std::string& error) {
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) {
        error = "lame_init failed";
        return false;
    }
    lame_set_in_samplerate(lame.get(), StereoBuffer::RATE);
    lame_set_out_samplerate(lame.get(), StereoBuffer::RATE);
    lame_set_num_channels(lame.get(), 2);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_brate(lame.get(), kbps);
    lame_set_quality(lame.get(), 2);
    // Otherwise LAME reserves a first frame for a tag that would have to be filled in after
    // encoding.
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) {
        error = "lame_init_params failed";
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    const int chunk = 4096;
    // LAME's worst case for one chunk: 1.25 * 4096 + 7200 = 12320 bytes, also enough for the
    // flush.
    std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * chunk + 7200));
    const size_t total = audio.frames();
    for (size_t at = 0; at < total; at += chunk) {
        const int n = static_cast<int>(std::min<size_t>(chunk, total - at));
        const int bytes = lame_encode_buffer_interleaved_ieee_float(lame.get(), audio.data() + at * 2, n,
                                                                    mp3.data(), static_cast<int>(mp3.size()));
        // Zero bytes is no error: LAME may hold samples back until it has a full frame.
        if (bytes < 0 ||
            std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), out.get()) != static_cast<size_t>(bytes)) {
            error = "encoding failed";
            return false;
        }
    }
    const int bytes = lame_encode_flush(lame.get(), mp3.data(), static_cast<int>(mp3.size()));
    if (bytes < 0 ||
        std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), out.get()) != static_cast<size_t>(bytes)) {
        error = "flush failed";
        return false;
    }
    // Brings out write errors still hidden in the buffer, because the result of the closing fclose
    // is dropped.
    if (std::fflush(out.get()) != 0) {
        error = "write failed";
        return false;
    }
    return true;
}

}  // namespace vz::tools
