/*
 * Answers GET requests under /remote/ with files from one folder, spoiling the answer when a fault
 * is set for that path. Each request is counted and its fault looked up under one lock; the file
 * is then read and sent without it. The same mutex guards the counts, the faults and the stopping
 * flag, which the test and the request handlers share.
 */
#include "ContentTestServer.h"

#include <memory>
#include <thread>

#include "PackFixture.h"
#include "platform/content/ContentPaths.h"

namespace vz::test {

ContentTestServer::ContentTestServer(std::filesystem::path remoteDir) : dir_(std::move(remoteDir)) {
    // The captured part of the URL is the path relative to the folder, the same key that faults
    // and counts use.
    http_.server().Get("/remote/(.*)",
                       [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
}

// The flag is set and the lock released before stop(): a trickling answer takes this mutex on each
// turn and must get it to see the flag and end.
ContentTestServer::~ContentTestServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    http_.stop();
}

// Holds for later requests until it is replaced or cleared; an answer already under way keeps the
// fault it started with.
void ContentTestServer::setFault(const std::string& path, Fault fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[path] = fault;
}

void ContentTestServer::clearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

int ContentTestServer::requests(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = requests_.find(path);
    // A path never asked for counts as 0, and find() adds no entry for it.
    return it == requests_.end() ? 0 : it->second;
}

int ContentTestServer::totalRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& [path, count] : requests_) n += count;
    return n;
}

void ContentTestServer::serve(const httplib::Request& req, httplib::Response& res) {
    const std::string path = req.matches[1];
    Fault fault = Fault::None;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counted before the path is checked, so requests that end in 404 count too.
        ++requests_[path];
        if (auto it = faults_.find(path); it != faults_.end()) fault = it->second;
    }
    // Comes before the faults: a missing file answers 404 whatever fault is set for it.
    if (!vz::platform::ContentPaths::isSafeRelative(path) || !std::filesystem::is_regular_file(dir_ / path)) {
        res.status = 404;
        return;
    }
    // Shared, because the content providers below run after this function has returned and still
    // need the bytes.
    auto body = std::make_shared<std::string>(PackFixture::readFile(dir_ / path));
    switch (fault) {
        case Fault::None:
            res.set_content(*body, "application/octet-stream");
            break;
        case Fault::NotFound:
            res.status = 404;
            break;
        case Fault::ServerError:
            res.status = 500;
            res.set_content("internal error", "text/plain");
            break;
        // XOR with a non-zero mask is sure to change the byte while the length stays right, so
        // only the digest shows the damage.
        case Fault::FlippedByte:
            (*body)[body->size() / 2] = static_cast<char>((*body)[body->size() / 2] ^ 0x5a);
            res.set_content(*body, "application/octet-stream");
            break;
        case Fault::Garbage:
            res.set_content("<html><body>Gateway says hello</body></html>", "text/html");
            break;
        // Unlike a cut connection this is a complete answer whose length matches its body; only
        // the expected size or digest gives it away.
        case Fault::FirstHalf:
            res.set_content(body->substr(0, body->size() / 2), "application/octet-stream");
            break;
        case Fault::CutMidBody:
            // The full length is announced first. For 1000 bytes, the first call sends 500 and the
            // second, at offset 500, returns false.
            res.set_content_provider(body->size(), "application/octet-stream",
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;  // drop the connection
                                         sink.write(body->data(), body->size() / 2);
                                         return true;
                                     });
            break;
        case Fault::Trickle:
            res.set_content_provider(
                body->size(), "application/octet-stream",
                [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                    {
                        // Held for the check alone, so the write and the sleep do not block other
                        // requests.
                        std::lock_guard<std::mutex> lock(mutex_);
                        if (stopping_) return false;
                    }
                    // The last piece may be shorter than 16 bytes; the minimum keeps the read
                    // inside the body.
                    if (!sink.write(body->data() + offset, std::min<size_t>(16, body->size() - offset))) {
                        return false;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    return true;
                });
            break;
    }
}

}  // namespace vz::test
