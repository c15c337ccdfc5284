/*
 * Carries the bytes of one connected socket for the HTTP library, with its waits going through
 * waitFor(), which gives up at a time point or once the stop flag is set. waitForRequest() and
 * read() share one buffer whose unread part runs from begin_ to end_: the first fills it between
 * requests, the second drains it before touching the socket again. Reads obey the last deadline
 * set, while a write gets a fresh timeout per call.
 */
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

DeadlineSocketStream::DeadlineSocketStream(socket_t sock, std::chrono::milliseconds writeTimeout,
                                           const std::atomic<bool>* stopping)
    : sock_(sock), writeTimeout_(writeTimeout), stopping_(stopping) {}

bool DeadlineSocketStream::waitFor(short events, Clock::time_point until) const {
    for (;;) {
        if (stopping_ && stopping_->load(std::memory_order_acquire)) return false;
        const auto now = Clock::now();
        if (now >= until) return false;
        // The added millisecond offsets the cast rounding down: with 0.4 ms left it would give 0,
        // and poll would spin until the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - now) + std::chrono::milliseconds(1);
        pollfd p{sock_, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min(left, kSlice).count()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A hang-up or error counts as ready, so the recv or send that follows reports it.
        if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

bool DeadlineSocketStream::waitForRequest(std::chrono::milliseconds timeout) {
    // Bytes left over from the last read may already start the next request, and polling the
    // socket would not show them.
    if (begin_ < end_) return true;
    if (!waitFor(POLLIN, Clock::now() + timeout)) return false;
    // Readable may mean closed: read what is there now, so a closed peer ends the connection.
    const ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
    if (n <= 0) return false;
    begin_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
}

bool DeadlineSocketStream::is_readable() const { return begin_ < end_ || waitFor(POLLIN, deadline_); }

bool DeadlineSocketStream::is_writable() const { return waitFor(POLLOUT, Clock::now() + writeTimeout_); }

ssize_t DeadlineSocketStream::read(char* ptr, size_t size) {
    // Returns 0 when the peer closed and -1 on timeout, stop or error.
    if (begin_ == end_) {
        if (!waitFor(POLLIN, deadline_)) return -1;
        const ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
        if (n <= 0) return n < 0 ? -1 : 0;
        begin_ = 0;
        end_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
}

// May take less than `size`. MSG_NOSIGNAL makes a vanished peer an error return instead of a
// SIGPIPE, which by default ends the process.
ssize_t DeadlineSocketStream::write(const char* ptr, size_t size) {
    if (!is_writable()) return -1;
    for (;;) {
        // Never blocking: a client that stops reading would otherwise hold the worker for good.
        const ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;  // the caller comes back
        return n;
    }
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
