/*
 * Writes through a raw descriptor and keeps the first error until the next open. open resets the
 * state, write appends and counts bytes, writeAt patches at a given offset, and close gives the
 * verdict on the whole run, so a caller may make several writes and test close alone.
 */
#include "platform/core/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vz::platform {

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::fail(const char* what, int err) {
    // Only the first failure is recorded: a write after a failed open still reports why the open
    // failed, not EBADF.
    if (error_.empty()) {
        reason_ = std::strerror(err);
        error_ = std::string("Cannot ") + what + " " + path_ + ": " + reason_;
    }
    return false;
}

bool OutputFile::open(const std::string& path) {
    if (fd_ >= 0) ::close(fd_);
    path_ = path;
    error_.clear();
    reason_.clear();
    size_ = 0;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return fail("create", errno);
    return true;
}

bool OutputFile::write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) return fail("write", EBADF);
    if (!error_.empty()) return false;
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("write", n < 0 ? errno : ENOSPC);
        p += n;
        left -= static_cast<size_t>(n);
        size_ += static_cast<uint64_t>(n);
    }
    return true;
}

bool OutputFile::writeAt(uint64_t offset, std::span<const uint8_t> bytes) {
    if (fd_ < 0) return fail("write", EBADF);
    if (!error_.empty()) return false;
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    auto at = static_cast<off_t>(offset);
    while (left > 0) {
        const ssize_t n = ::pwrite(fd_, p, left, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("write", n < 0 ? errno : ENOSPC);
        p += n;
        left -= static_cast<size_t>(n);
        at += n;
    }
    // With 100 bytes written, 44 bytes at offset 0 leave the size at 100, while 20 bytes at offset
    // 90 raise it to 110.
    if (offset + bytes.size() > size_) size_ = offset + bytes.size();
    return true;
}

bool OutputFile::close(bool toDisk) {
    if (fd_ < 0) return error_.empty();
    if (toDisk && error_.empty() && ::fsync(fd_) != 0) fail("write", errno);
    if (::close(fd_) != 0) fail("write", errno);
    // Cleared even when close failed: Linux has released the descriptor by then, and closing it
    // again could hit a reused number.
    fd_ = -1;
    return error_.empty();
}

}  // namespace vz::platform
