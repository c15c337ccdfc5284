#include "content/GuardedHttpServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "content/DeadlineSocketStream.h"

namespace vz::tools {
namespace {

thread_local bool t_closeAfterResponse = false;

}  // namespace

GuardedHttpServer::GuardedHttpServer(Limits limits) : limits_(limits) {
    const size_t workers = limits_.workers;
    new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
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
    DeadlineSocketStream stream(sock, limits_.writeTimeout, &stopping_);
    bool ok = true;
    for (size_t left = limits_.maxRequestsPerConnection; left > 0; --left) {
        // The first request of a connection gets the idle time too: a client that connects and
        // says nothing is an idle connection.
        if (!stream.waitForRequest(limits_.idleTimeout)) break;
        stream.setReadDeadline(DeadlineSocketStream::Clock::now() + limits_.requestTimeout);
        t_closeAfterResponse = false;
        bool closed = false;
        ok = process_request(stream, left == 1 || t_closeAfterResponse, closed, nullptr);
        if (!ok || closed || t_closeAfterResponse || stopping_.load(std::memory_order_acquire)) break;
    }
    t_closeAfterResponse = false;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace vz::tools
