#pragma once
// A real cpp-httplib server on 127.0.0.1 with an ephemeral port, for tests. Register handlers
// on server() before start(); stop() frees the port and restart() listens on the same port
// again, so a client configured with url() sees "server down" and then a healthy server.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace vz::test {

class TestHttpServer {
public:
    TestHttpServer() : server_(std::make_unique<httplib::Server>()) {}
    explicit TestHttpServer(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {}
    ~TestHttpServer() { stop(); }

    httplib::Server& server() { return *server_; }

    // Listens on a fresh ephemeral port (first call) or on the previous port (after stop()).
    bool start() {
        if (port_ == 0) {
            port_ = server_->bind_to_any_port("127.0.0.1");
            if (port_ <= 0) return false;
        } else if (!server_->bind_to_port("127.0.0.1", port_)) {
            return false;
        }
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 200 && !server_->is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return server_->is_running();
    }

    void stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }

    int port() const { return port_; }
    std::string url(const std::string& path = "", const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// A port with nothing listening on it (bound once, then closed).
inline int unusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);  // never listened on: connections are refused
    return ntohs(addr.sin_port);
}

// Polls `done` until it holds or `seconds` pass (a guard against hangs, not a timing check).
template <typename Pred>
bool waitFor(Pred done, double seconds = 20.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace vz::test
