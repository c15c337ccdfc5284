#pragma once
// Serves a content folder's remote/ at http://127.0.0.1:<port>/remote/ and can hold chosen
// files back until the test lets them go, so that a download spans as many frames as the test
// needs. stop() takes the server down; start() brings it back on the same port.
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/content/ContentPaths.h"
#include "platform/content/PackFixture.h"
#include "platform/net/TestHttpServer.h"

namespace vz::test {

class GatedPackServer {
public:
    explicit GatedPackServer(std::filesystem::path remoteDir) : dir_(std::move(remoteDir)) {
        http_.server().Get("/remote/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string path = req.matches[1];
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ++requests_[path];
                gateCv_.wait(lock, [&] { return closing_ || !held_.count(path); });
            }
            if (!platform::ContentPaths::isSafeRelative(path) ||
                !std::filesystem::is_regular_file(dir_ / path)) {
                res.status = 404;
                return;
            }
            res.set_content(PackFixture::readFile(dir_ / path), "application/octet-stream");
        });
    }
    ~GatedPackServer() {
        releaseAll();
        http_.stop();
    }

    bool start() { return http_.start(); }
    void stop() {
        releaseAll();
        http_.stop();
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = false;
    }
    std::string baseUrl() const { return http_.url("remote/"); }

    // Requests for `path` wait until release(path).
    void hold(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.insert(path);
    }
    void release(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.erase(path);
        gateCv_.notify_all();
    }
    int requests(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = requests_.find(path);
        return it == requests_.end() ? 0 : it->second;
    }
    int totalRequests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const auto& [p, c] : requests_) n += c;
        return n;
    }

private:
    void releaseAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        held_.clear();
        gateCv_.notify_all();
    }

    std::filesystem::path dir_;
    mutable std::mutex mutex_;
    std::condition_variable gateCv_;
    std::set<std::string> held_;
    std::map<std::string, int> requests_;
    bool closing_ = false;
    TestHttpServer http_;  // last: stopped before the fields above go
};

}  // namespace vz::test
