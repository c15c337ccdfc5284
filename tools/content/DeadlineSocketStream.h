#pragma once
// One accepted connection of the content server as cpp-httplib's Stream, with a deadline on
// reading: a request must arrive whole before it, however slowly its bytes trickle in, so a
// slow client holds a worker for a bounded time. Writes never block: each waits at most the
// write timeout for room, so a client that stops reading is dropped too. Reads are buffered, and the buffer
// lives as long as the connection (keep-alive).
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>

namespace vz::tools {

class DeadlineSocketStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // `stopping` (may be null) ends every wait early once it reads true.
    DeadlineSocketStream(socket_t sock, std::chrono::milliseconds writeTimeout,
                         const std::atomic<bool>* stopping);

    // Reads after `deadline` fail.
    void setReadDeadline(Clock::time_point deadline) { deadline_ = deadline; }
    // Waits up to `timeout` for the next request's first byte; false when none came (or the
    // peer closed, or the server is stopping).
    bool waitForRequest(std::chrono::milliseconds timeout);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

private:
    // Polls for `events` until `until`, in short slices so that stopping is seen; false on
    // timeout, error or stop.
    bool waitFor(short events, Clock::time_point until) const;

    socket_t sock_;
    std::chrono::milliseconds writeTimeout_;
    const std::atomic<bool>* stopping_;
    Clock::time_point deadline_ = Clock::time_point::max();
    char buffer_[4096];
    size_t begin_ = 0, end_ = 0;
};

}  // namespace vz::tools
