// The content server under slow clients: 200 connections each send a request header a byte at a
// time (one byte every 2 s, as a slow-loris client does) and 64 more connect and say nothing,
// while a normal client asks for a small file again and again. Prints the normal client's
// latency (median and 99th percentile over 200 requests, each on a new connection).
//
//   bench_serve_slow_clients [SLOW_CLIENTS]
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "../tests/support/RawTcpClient.h"
#include "content/StaticFileServer.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const int slowCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    constexpr int kIdle = 64, kRequests = 200;
    char pattern[] = "/tmp/vz_bench_serve_XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path root = pattern;
    fs::create_directories(root / "remote");
    std::ofstream(root / "remote" / "catalog.json") << "{\"format\":1,\"entries\":{}}";

    vz::tools::StaticFileServer server(root);
    const int port = server.bind("127.0.0.1", 0);
    if (port < 0) return 1;
    std::thread serving([&] { server.run(); });

    std::vector<std::unique_ptr<vz::test::RawTcpClient>> slow, idle;
    for (int i = 0; i < slowCount; ++i) {
        slow.push_back(std::make_unique<vz::test::RawTcpClient>(port));
        slow.back()->send("GET /remote/catalog.json HTTP/1.1\r\n");
    }
    for (int i = 0; i < kIdle; ++i) idle.push_back(std::make_unique<vz::test::RawTcpClient>(port));
    std::atomic<bool> done{false};
    std::thread dripping([&] {
        while (!done) {
            for (auto& c : slow) c->send("X");
            for (int i = 0; i < 20 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<double> ms;
    int failed = 0;
    for (int i = 0; i < kRequests; ++i) {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(30, 0);
        const auto t0 = Clock::now();
        auto res = c.Get("/remote/catalog.json");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!res || res->status != 200) ++failed;
    }
    done = true;
    dripping.join();
    server.stop();
    serving.join();
    std::error_code ec;
    fs::remove_all(root, ec);

    std::sort(ms.begin(), ms.end());
    const double p50 = ms[ms.size() / 2];
    const double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    std::printf("%d slow clients, %d idle connections, %d requests, %d failed\n", slowCount, kIdle, kRequests,
                failed);
    std::printf("bench serve-slow-clients-p50: %.2f ms\n", p50);
    std::printf("bench serve-slow-clients: %.2f ms\n", p99);
    return failed == 0 ? 0 : 1;
}
