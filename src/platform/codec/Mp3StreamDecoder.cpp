/*
 * Runs an mpg123 handle in feed mode: feed() hands encoded bytes to the library and decode()
 * drains them as int16 PCM until it asks for more. A change of format is parked in nextRate_ and
 * nextChannels_ and takes effect at the start of the following decode(), so one call's output has
 * a single format. The first failure is final: its message is kept, and feed() and decode() refuse
 * from then on.
 */
#include "platform/codec/Mp3StreamDecoder.h"

#include <mpg123.h>

namespace vz::platform {

Mp3StreamDecoder::Mp3StreamDecoder() : chunk_(32768) {
    int err = MPG123_OK;
    handle_ = mpg123_new(nullptr, &err);
    if (!handle_) {
        fail(std::string("mpg123_new: ") + mpg123_plain_strerror(err));
        // handle_ stays null here; failed_ keeps feed() and decode() from passing it to the
        // library.
        return;
    }
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Signed 16-bit at whatever rate and channel count the stream has; we convert ourselves.
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle_) != MPG123_OK)
        fail(std::string("mpg123_open_feed: ") + mpg123_strerror(handle_));
}

Mp3StreamDecoder::~Mp3StreamDecoder() {
    if (handle_) {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }
}

void Mp3StreamDecoder::fail(const std::string& why) {
    failed_ = true;
    if (error_.empty()) error_ = why;
}

bool Mp3StreamDecoder::feed(const uint8_t* data, size_t size) {
    if (failed_) return false;
    if (size == 0) return true;
    if (mpg123_feed(handle_, data, size) != MPG123_OK) {
        fail(std::string("mpg123_feed: ") + mpg123_strerror(handle_));
        return false;
    }
    return true;
}

Mp3StreamDecoder::Status Mp3StreamDecoder::decode(std::vector<int16_t>& out) {
    if (failed_) return Status::Error;
    if (nextRate_ != 0) {
        rate_ = nextRate_;
        channels_ = nextChannels_;
        nextRate_ = nextChannels_ = 0;
    }
    for (;;) {
        size_t done = 0;
        int rc = mpg123_read(handle_, chunk_.data(), chunk_.size(), &done);
        // Taken before looking at rc, since a read can deliver PCM together with a status other
        // than MPG123_OK.
        if (done > 0) {
            size_t n = done / sizeof(int16_t);
            const int16_t* pcm = reinterpret_cast<const int16_t*>(chunk_.data());
            out.insert(out.end(), pcm, pcm + n);
        }
        if (rc == MPG123_OK) continue;
        if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) return Status::NeedMore;
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int ch = 0, enc = 0;
            mpg123_getformat(handle_, &rate, &ch, &enc);
            // The first format found, or the same one announced again, just continues. On a switch
            // from 44100 to 48000 Hz, rate_ stays 44100 while the caller handles the PCM in `out`.
            if (rate_ != 0 && (rate != rate_ || ch != channels_)) {
                nextRate_ = static_cast<int>(rate);
                nextChannels_ = ch;
                return Status::FormatChanged;
            }
            rate_ = static_cast<int>(rate);
            channels_ = ch;
            continue;
        }
        fail(std::string("MP3 decoding failed: ") + mpg123_strerror(handle_));
        return Status::Error;
    }
}

}  // namespace vz::platform
