#pragma once
// Serves a PackFixture's remote/ folder at http://127.0.0.1:<port>/remote/ and misbehaves on
// request: per path (relative to remote/) it can answer 404 or 500, cut the connection half-way,
// send the right length with a flipped byte, send only the first half, or trickle slowly.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "platform/net/TestHttpServer.h"

namespace vz::test {

enum class Fault { None, NotFound, ServerError, CutMidBody, FlippedByte, FirstHalf, Garbage, Trickle };

class ContentTestServer {
public:
    explicit ContentTestServer(std::filesystem::path remoteDir);
    ~ContentTestServer();

    bool start() { return http_.start(); }
    void stop() { http_.stop(); }
    std::string baseUrl() const { return http_.url("remote/"); }

    void setFault(const std::string& path, Fault fault);
    void clearFaults();
    int requests(const std::string& path) const;
    int totalRequests() const;

private:
    void serve(const httplib::Request& req, httplib::Response& res);

    std::filesystem::path dir_;
    mutable std::mutex mutex_;
    std::map<std::string, Fault> faults_;
    std::map<std::string, int> requests_;
    bool stopping_ = false;
    TestHttpServer http_;  // last: stopped before the fields above go
};

}  // namespace vz::test
