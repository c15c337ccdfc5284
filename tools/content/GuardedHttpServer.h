#pragma once
// cpp-httplib's server with its connections bounded in time: a request must arrive whole within
// the request timeout, a kept-alive connection may sit idle for the idle timeout only, and the
// workers are many enough that slow or idle clients never hold all of them. Handlers may ask
// for the connection to be closed after their response (a refused request whose body is never
// read).
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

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

    const Limits& limits() const { return limits_; }

private:
    bool process_and_close_socket(socket_t sock) override;

    Limits limits_;
    std::atomic<bool> stopping_{false};
};

}  // namespace vz::tools
