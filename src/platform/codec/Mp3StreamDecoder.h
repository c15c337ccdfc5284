#pragma once
// Incremental MP3 decoder over libmpg123's feed mode: push encoded bytes as they arrive (a file
// read in pieces, an HTTP body), pull the PCM decoded so far. One thread at a time; it is meant
// for the producer side of a stream, never the audio callback (it allocates).
#include <cstdint>
#include <string>
#include <vector>

struct mpg123_handle_struct;

namespace vz::platform {

class Mp3StreamDecoder {
public:
    enum class Status {
        NeedMore,       // everything fed so far is decoded; feed more (or stop: end of input)
        FormatChanged,  // the stream switches rate or channels here: `out` holds the old format's
                        // PCM (still described by sampleRate()/channels()); the next decode()
                        // goes on in the new format
        Error,          // not decodable; error() says why
    };

    Mp3StreamDecoder();
    ~Mp3StreamDecoder();
    Mp3StreamDecoder(const Mp3StreamDecoder&) = delete;
    Mp3StreamDecoder& operator=(const Mp3StreamDecoder&) = delete;

    // Hands encoded bytes to the decoder (copied). False once the decoder has failed.
    bool feed(const uint8_t* data, size_t size);
    // Appends interleaved int16 PCM at sampleRate()/channels() to `out`.
    Status decode(std::vector<int16_t>& out);

    // 0 until the first frame header has been read.
    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    void fail(const std::string& why);

    mpg123_handle_struct* handle_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    int nextRate_ = 0;  // a format change reported but not yet switched to
    int nextChannels_ = 0;
    bool failed_ = false;
    std::string error_;
    std::vector<unsigned char> chunk_;
};

}  // namespace vz::platform
