#include "content/GuardedHttpServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace vz::tools {
namespace {

thread_local bool t_closeAfterResponse = false;
// The connection this worker just ended had been dropped to make room.
thread_local bool t_wasDropped = false;

// A request head longer than this is left to the parser, which refuses it.
constexpr size_t kMaxHead = 64 * 1024;

bool digits(const std::string& s, size_t from, size_t to) {
    if (to - from > 18) return false;  // no number the parser could not hold
    for (size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// "bytes=" then "first-last", "first-" or "-suffix" ranges, comma separated.
bool validRange(const std::string& v) {
    if (v.rfind("bytes=", 0) != 0) return false;
    size_t at = 6;
    for (;;) {
        const size_t comma = std::min(v.find(',', at), v.size());
        size_t from = at;
        while (from < comma && (v[from] == ' ' || v[from] == '\t')) ++from;
        const size_t dash = v.find('-', from);
        if (dash == std::string::npos || dash >= comma) return false;
        if (!digits(v, from, dash) || !digits(v, dash + 1, comma)) return false;
        if (from == dash && dash + 1 == comma) return false;  // "-" alone
        if (from < dash && dash + 1 < comma &&
            std::stoll(v.substr(from, dash - from)) > std::stoll(v.substr(dash + 1, comma - dash - 1)))
            return false;
        if (comma == v.size()) return true;
        at = comma + 1;
    }
}

}  // namespace

// httplib's pool, counting what it holds so that a full pool makes room.
class GuardedHttpServer::Workers : public httplib::TaskQueue {
public:
    Workers(GuardedHttpServer& server, size_t n) : server_(server), pool_(n) {}
    void enqueue(std::function<void()> fn) override {
        server_.admitted();
        pool_.enqueue([this, fn = std::move(fn)] {
            fn();
            server_.finished();
        });
    }
    void shutdown() override { pool_.shutdown(); }

private:
    GuardedHttpServer& server_;
    httplib::ThreadPool pool_;
};

void GuardedHttpServer::admitted() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++queued_;
    makeRoom();
}

void GuardedHttpServer::makeRoom() {
    // One worker for every connection beyond the pool: connections queued before a worker
    // started their predecessors may be the stalled ones, so room is made again as each starts.
    while (queued_ > limits_.workers + dropping_ && !active_.empty()) {
        auto stalest = std::min_element(active_.begin(), active_.end(), [](const auto* a, const auto* b) {
            return a->lastProgress.load(std::memory_order_relaxed) <
                   b->lastProgress.load(std::memory_order_relaxed);
        });
        (*stalest)->dropped.store(true, std::memory_order_release);
        active_.erase(stalest);
        ++dropping_;
        ++evictions_;
    }
}

void GuardedHttpServer::finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    --queued_;
    if (t_wasDropped) --dropping_;
    t_wasDropped = false;
}

void GuardedHttpServer::dropInvalidRanges(std::string& head) {
    std::string out;
    size_t at = 0;
    while (at < head.size()) {
        const size_t eol = std::min(head.find("\r\n", at), head.size());
        const std::string line = head.substr(at, eol - at);
        bool drop = false;
        if (line.size() > 6) {
            std::string name = line.substr(0, 6);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (name == "range:") {
                size_t v = 6;
                while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
                size_t e = line.size();
                while (e > v && (line[e - 1] == ' ' || line[e - 1] == '\t')) --e;
                drop = !validRange(line.substr(v, e - v));
            }
        }
        if (!drop) out += line + (eol < head.size() ? "\r\n" : "");
        at = eol + 2;
    }
    head = out;
}

GuardedHttpServer::GuardedHttpServer(Limits limits) : limits_(limits) {
    const size_t workers = limits_.workers;
    new_task_queue = [this, workers] { return new Workers(*this, workers); };
    // What the Keep-Alive header promises.
    set_keep_alive_timeout(std::max<time_t>(1, static_cast<time_t>(limits_.idleTimeout.count() / 1000)));
    set_keep_alive_max_count(limits_.maxRequestsPerConnection);
}

int GuardedHttpServer::bindTo(const std::string& host, int port) {
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // Listening again on a listening socket only changes its queue length.
    if (bound >= 0) ::listen(svr_sock_, limits_.listenBacklog);
    return bound;
}

void GuardedHttpServer::halt() {
    stopping_.store(true, std::memory_order_release);
    stop();
}

void GuardedHttpServer::closeAfterResponse() { t_closeAfterResponse = true; }

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
    const int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    DeadlineSocketStream::Activity activity;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        active_.push_back(&activity);
        makeRoom();
    }
    DeadlineSocketStream stream(sock, limits_.writeTimeout, &stopping_, &activity);
    bool ok = true;
    for (size_t left = limits_.maxRequestsPerConnection; left > 0; --left) {
        // The first request of a connection gets the idle time too: a client that connects and
        // says nothing is an idle connection.
        if (!stream.waitForRequest(limits_.idleTimeout)) break;
        stream.setReadDeadline(DeadlineSocketStream::Clock::now() + limits_.requestTimeout);
        stream.editHead(kMaxHead, dropInvalidRanges);
        t_closeAfterResponse = false;
        bool closed = false, parsed = false;
        ok = process_request(stream, left == 1 || t_closeAfterResponse, closed,
                             [&parsed](httplib::Request&) { parsed = true; });
        ok = stream.flush() && ok;
        // A request the parser refused (its line, its headers) gets that one reply: what follows
        // it on the connection cannot be told apart from the rest of it.
        if (!ok || !parsed || closed || t_closeAfterResponse || stopping_.load(std::memory_order_acquire))
            break;
    }
    t_closeAfterResponse = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        active_.erase(std::remove(active_.begin(), active_.end(), &activity), active_.end());
        t_wasDropped = activity.dropped.load(std::memory_order_acquire);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace vz::tools
