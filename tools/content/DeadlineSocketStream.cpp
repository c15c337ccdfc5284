#include "content/DeadlineSocketStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vz::tools {
namespace {

// Longest single poll, so a stop is noticed within about 100 ms however far off the deadline is.
constexpr auto kSlice = std::chrono::milliseconds(100);

void addressOf(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {0};
    if (addr.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
        inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

}  // namespace

// A body larger than this goes out in pieces of about this size.
constexpr size_t kSendAt = 256 * 1024;

DeadlineSocketStream::DeadlineSocketStream(socket_t sock, std::chrono::milliseconds writeTimeout,
                                           const std::atomic<bool>* stopping, Activity* activity)
    : sock_(sock), writeTimeout_(writeTimeout), stopping_(stopping), activity_(activity) {
    if (activity_) activity_->touch();
}

bool DeadlineSocketStream::halted() const {
    return (stopping_ && stopping_->load(std::memory_order_acquire)) ||
           (activity_ && activity_->dropped.load(std::memory_order_acquire));
}

bool DeadlineSocketStream::waitFor(short events, Clock::time_point until) const {
    for (;;) {
        if (halted()) return false;
        const auto now = Clock::now();
        if (now >= until) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - now) + std::chrono::milliseconds(1);
        pollfd p{sock_, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min(left, kSlice).count()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

bool DeadlineSocketStream::fill() {
    if (!waitFor(POLLIN, deadline_)) return false;
    char buf[4096];
    const ssize_t n = ::recv(sock_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    if (begin_ == in_.size()) {
        in_.clear();
        begin_ = 0;
    }
    in_.append(buf, static_cast<size_t>(n));
    if (activity_) activity_->touch();
    return true;
}

bool DeadlineSocketStream::waitForRequest(std::chrono::milliseconds timeout) {
    if (begin_ < in_.size()) return true;
    // Readable may mean closed: read what is there now, so a closed peer ends the connection.
    const auto deadline = deadline_;
    deadline_ = Clock::now() + timeout;
    const bool got = fill();
    deadline_ = deadline;
    return got;
}

bool DeadlineSocketStream::editHead(size_t limit, const std::function<void(std::string&)>& edit) {
    for (;;) {
        const size_t end = in_.find("\r\n\r\n", begin_);
        if (end != std::string::npos) {
            std::string head = in_.substr(begin_, end + 4 - begin_);
            edit(head);
            in_ = head + in_.substr(end + 4);
            begin_ = 0;
            return true;
        }
        if (in_.size() - begin_ > limit || !fill()) return false;
    }
}

bool DeadlineSocketStream::flush() {
    size_t at = 0;
    while (!broken_ && at < out_.size()) {
        // Never blocking: a client that stops reading would otherwise hold the worker for good.
        const ssize_t n = ::send(sock_, out_.data() + at, out_.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            ++sends_;
            at += static_cast<size_t>(n);
            if (activity_) activity_->touch();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitFor(POLLOUT, Clock::now() + writeTimeout_))
            continue;
        broken_ = true;
    }
    out_.clear();
    return !broken_;
}

bool DeadlineSocketStream::is_readable() const { return begin_ < in_.size() || waitFor(POLLIN, deadline_); }

bool DeadlineSocketStream::is_writable() const { return !broken_ && !halted(); }

ssize_t DeadlineSocketStream::read(char* ptr, size_t size) {
    // A reply written before the rest of the request is read ("100 Continue") goes first.
    if (!out_.empty() && !flush()) return -1;
    if (begin_ == in_.size()) {
        if (!waitFor(POLLIN, deadline_)) return -1;
        char buf[4096];
        const ssize_t n = ::recv(sock_, buf, sizeof buf, 0);
        if (n <= 0) return n < 0 ? -1 : 0;
        in_.assign(buf, static_cast<size_t>(n));
        begin_ = 0;
        if (activity_) activity_->touch();
    }
    const size_t n = std::min(size, in_.size() - begin_);
    std::memcpy(ptr, in_.data() + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
}

ssize_t DeadlineSocketStream::write(const char* ptr, size_t size) {
    if (broken_ || halted()) return -1;
    out_.append(ptr, size);
    if (out_.size() >= kSendAt && !flush()) return -1;
    return static_cast<ssize_t>(size);
}

void DeadlineSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) addressOf(addr, ip, port);
}

void DeadlineSocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) addressOf(addr, ip, port);
}

}  // namespace vz::tools
