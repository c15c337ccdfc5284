#pragma once
// cpp-httplib's server with its connections bounded in time: a request must arrive whole within
// the request timeout, a kept-alive connection may sit idle for the idle timeout only, and when
// every worker is taken a new connection takes the one of the connection whose bytes moved
// longest ago (an idle, dripping or barely reading client), so a normal client is always
// served. Each response goes out in one send, without Nagle's delay. A request that cannot be
// parsed gets one reply and the connection closes; a Range header that is not a valid byte range
// is ignored, as HTTP asks. Handlers may ask for the connection to be closed after their
// response (a refused request whose body is never read).
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "content/DeadlineSocketStream.h"

namespace vz::tools {

class GuardedHttpServer : public httplib::Server {
public:
    struct Limits {
        // First byte of a request to its last header line (and body, if any).
        std::chrono::milliseconds requestTimeout{10000};
        // A kept-alive connection waiting for its next request.
        std::chrono::milliseconds idleTimeout{5000};
        // One write of the response making no progress.
        std::chrono::milliseconds writeTimeout{10000};
        size_t workers = 512;
        size_t maxRequestsPerConnection = 100;
        int listenBacklog = 1024;
    };

    GuardedHttpServer() : GuardedHttpServer(Limits{}) {}
    explicit GuardedHttpServer(Limits limits);

    // Binds as httplib does (0: any free port), with a listen queue long enough for bursts of
    // connections (httplib's own holds 5, and a dropped SYN costs the client a second or more).
    // The bound port, or -1.
    int bindTo(const std::string& host, int port);
    // Stops listening and ends every connection's waits at once. Safe from any thread.
    void halt();
    // From a handler: the connection closes once this response is written.
    static void closeAfterResponse();
    // Connections dropped so that a new one could be served.
    size_t evictions() const { return evictions_.load(); }

    const Limits& limits() const { return limits_; }

    // Removes from a request head every Range header that is not a valid "bytes=" range set:
    // the parser would answer it with a bare 416 where it must be ignored.
    static void dropInvalidRanges(std::string& head);

private:
    class Workers;
    bool process_and_close_socket(socket_t sock) override;
    // A connection was handed to the workers: when they are all taken, the connection whose
    // bytes moved longest ago is dropped.
    void admitted();
    void finished();
    void makeRoom();  // under mutex_

    Limits limits_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<DeadlineSocketStream::Activity*> active_;
    size_t queued_ = 0;    // handed to the workers, not yet finished
    size_t dropping_ = 0;  // dropped, not yet finished
    std::atomic<size_t> evictions_{0};
};

}  // namespace vz::tools
