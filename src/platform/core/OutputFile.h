#pragma once
// A file being written, with errors that say why (full disk, missing folder, no permission).
// Every write either stores all its bytes or fails; close() reports errors that only show up when
// the data reaches the disk. One thread at a time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vz::platform {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // closes, ignoring errors
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or truncates `path`. False with error() set on failure.
    bool open(const std::string& path);
    bool write(std::span<const uint8_t> bytes);
    bool write(const void* data, size_t size) {
        return write(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size));
    }
    // Writes at `offset` without moving the end (a header filled in last).
    bool writeAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Flushes to disk (unless `toDisk` is false: a file nobody needs after a power cut) and
    // closes. False with error() set when anything failed on the way.
    bool close(bool toDisk = true);

    bool isOpen() const { return fd_ >= 0; }
    uint64_t size() const { return size_; }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }
    // The cause alone ("No space left on device"), for messages that name the file otherwise.
    const std::string& reason() const { return reason_; }

private:
    bool fail(const char* what, int err);

    int fd_ = -1;
    uint64_t size_ = 0;
    std::string path_;
    std::string error_;
    std::string reason_;
};

}  // namespace vz::platform
