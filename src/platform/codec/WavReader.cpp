#include "platform/codec/WavReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/codec/WavHeader.h"

namespace vz::platform {

namespace {

// The rates MPEG-1 Layer III encodes as they are: the app renders at 44100 Hz and records the
// engine's output at its own rate.
bool isEncodableRate(int rate) { return rate == 32000 || rate == 44100 || rate == 48000; }

}  // namespace

WavReader::~WavReader() { close(); }

// Resetting fd_ makes a second call harmless, such as the destructor's after an explicit close.
void WavReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Result<void> WavReader::open(const std::string& path) {
    close();
    path_ = path;
    sampleRate_ = channels_ = 0;
    frames_ = 0;
    auto refuse = [&](const std::string& why) -> Result<void> {
        close();
        return Failure::of("Cannot read WAV file " + path + ": " + why);
    };
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return refuse(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return refuse(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return refuse("not a regular file");
    std::array<uint8_t, WavHeader::kSize> head{};
    const ssize_t got = ::pread(fd_, head.data(), head.size(), 0);
    if (got < 0) return refuse(std::strerror(errno));
    const auto parsed = WavHeader::parse(std::span<const uint8_t>(head.data(), static_cast<size_t>(got)));
    if (!parsed) return refuse(parsed.failure().userMessage);
    const WavHeader* header = &parsed.value();
    if (header->channels != 2)
        return refuse("has " + std::to_string(header->channels) + " channel(s); stereo expected");
    if (!isEncodableRate(header->sampleRate))
        return refuse("has the sample rate " + std::to_string(header->sampleRate) +
                      " Hz; 32000, 44100 or 48000 Hz expected");
    const auto fileBytes = static_cast<uint64_t>(st.st_size);
    const uint64_t expected = WavHeader::kSize + static_cast<uint64_t>(header->dataBytes);
    if (fileBytes < expected)
        return refuse("truncated: the header announces " + std::to_string(header->dataBytes) +
                      " data bytes, the file holds " + std::to_string(fileBytes - WavHeader::kSize));
    if (fileBytes > expected) return refuse("holds other data after its samples");
    sampleRate_ = header->sampleRate;
    channels_ = header->channels;
    frames_ = static_cast<int64_t>(header->dataBytes) / (2 * channels_);
    return {};
}

Result<void> WavReader::readFrames(int64_t first, int64_t count, int16_t* out) const {
    if (fd_ < 0) {
        return Failure::of("WAV file " + path_ + " is not open");
    }
    if (first < 0 || count < 0 || first + count > frames_) {
        return Failure::of("read outside WAV file " + path_);
    }
    auto* dst = reinterpret_cast<char*>(out);
    size_t left = static_cast<size_t>(count) * static_cast<size_t>(channels_) * 2;
    auto offset = static_cast<off_t>(WavHeader::kSize +
                                     static_cast<uint64_t>(first) * static_cast<uint64_t>(channels_) * 2);
    while (left > 0) {
        const ssize_t n = ::pread(fd_, dst, left, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            return Failure::of("Cannot read WAV file " + path_ + ": " +
                               (n < 0 ? std::strerror(errno) : "unexpected end of file"));
        }
        dst += n;
        left -= static_cast<size_t>(n);
        offset += n;
    }
    // The file is little-endian, as is every machine this runs on; swap if that ever changes.
    static_assert(std::endian::native == std::endian::little);
    return {};
}

}  // namespace vz::platform
