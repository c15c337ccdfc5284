// A first start's pack download from the content server: the 81 files of a 3.5 MB pack asked one
// after another over one kept-alive connection, as the app's downloader does. Prints the time
// from the first request to the last byte (the best of five runs).
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "content/StaticFileServer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main() {
    char pattern[] = "/tmp/vz_bench_pack_XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path root = pattern;
    fs::create_directories(root / "remote" / "packs" / "p");
    constexpr int kFiles = 81;
    constexpr size_t kTotal = 3'500'000;
    for (int i = 0; i < kFiles; ++i) {
        // Loops of a few tens of kilobytes, a few small images among them.
        const size_t size = i % 9 == 0 ? 2'000 : kTotal / (kFiles - kFiles / 9);
        std::ofstream(root / "remote" / "packs" / "p" / ("f" + std::to_string(i)), std::ios::binary)
            << std::string(size, static_cast<char>('a' + i % 26));
    }
    vz::tools::StaticFileServer server(root);
    const int port = server.bind("127.0.0.1", 0);
    if (port < 0) return 1;
    std::thread serving([&] { server.run(); });

    double best = 1e9;
    int failed = 0;
    for (int run = 0; run < 5; ++run) {
        httplib::Client c("127.0.0.1", port);
        c.set_keep_alive(true);
        c.set_read_timeout(30, 0);
        while (!c.Get("/remote/packs/p/f0")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto t0 = Clock::now();
        size_t bytes = 0;
        for (int i = 0; i < kFiles; ++i) {
            auto res = c.Get(("/remote/packs/p/f" + std::to_string(i)).c_str());
            if (!res || res->status != 200) ++failed;
            if (res) bytes += res->body.size();
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
        if (bytes < kTotal) ++failed;
    }
    server.stop();
    serving.join();
    std::error_code ec;
    fs::remove_all(root, ec);
    std::printf("%d files, %zu bytes, %d failed\n", kFiles, kTotal, failed);
    std::printf("bench serve-pack-download: %.3f s\n", best);
    return failed == 0 ? 0 : 1;
}
