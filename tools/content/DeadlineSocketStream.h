#pragma once
// One accepted connection of the content server as cpp-httplib's Stream, with a deadline on
// reading: a request must arrive whole before it, however slowly its bytes trickle in, so a
// slow client holds a worker for a bounded time. A response is gathered and sent in one go at its
// end (or in large pieces for a large body): headers and body in separate small segments would
// wait on the peer's delayed acknowledgement. Sending never blocks: each wait for room lasts at
// most the write timeout, so a client that stops reading is dropped too. Reads are buffered, and
// the buffer lives as long as the connection (keep-alive).
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace vz::tools {

class DeadlineSocketStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // What the server sees of a connection: when a byte last moved, and a flag that drops it
    // (its waits end as if the peer had gone).
    struct Activity {
        std::atomic<bool> dropped{false};
        std::atomic<int64_t> lastProgress{0};  // steady clock, nanoseconds
        void touch() {
            lastProgress.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        }
    };

    // `stopping` (may be null) ends every wait early once it reads true; so does `activity`'s
    // flag (may be null), whose progress time the stream keeps.
    DeadlineSocketStream(socket_t sock, std::chrono::milliseconds writeTimeout,
                         const std::atomic<bool>* stopping, Activity* activity = nullptr);

    // Reads after `deadline` fail.
    void setReadDeadline(Clock::time_point deadline) { deadline_ = deadline; }
    // Waits up to `timeout` for the next request's first byte; false when none came (or the
    // peer closed, or the server is stopping).
    bool waitForRequest(std::chrono::milliseconds timeout);
    // Reads on until the buffered bytes hold a whole request head (up to the blank line, at most
    // `limit` bytes, before the read deadline) and lets `edit` change it before the parser reads
    // it. False when the head did not come whole (it is left for the parser to refuse).
    bool editHead(size_t limit, const std::function<void(std::string&)>& edit);
    // Sends what the response has written so far; false when the peer does not take it in time.
    bool flush();
    // Sends made so far (a response written in pieces still goes in one).
    size_t sendCalls() const { return sends_; }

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
    bool halted() const;
    // Appends what the socket has now (waiting until the read deadline); false on end or error.
    bool fill();

    socket_t sock_;
    std::chrono::milliseconds writeTimeout_;
    const std::atomic<bool>* stopping_;
    Activity* activity_;
    Clock::time_point deadline_ = Clock::time_point::max();
    std::string in_;
    size_t begin_ = 0;
    std::string out_;
    size_t sends_ = 0;
    bool broken_ = false;
};

}  // namespace vz::tools
